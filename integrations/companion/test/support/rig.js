// What the end-to-end tests and the bench share: the rack emulator with its JSON frame log, tarn-ctl
// serving OSC for it, and waits for a state. Everything listens on loopback; scripts/test runs the
// tests in a network namespace of their own (tests/support/in_own_network.sh).

const { spawn, execFile } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const dgram = require('node:dgram')

const BIN = process.env.TARN_BIN_DIR || path.resolve(__dirname, '../../../../build/bin')
const EMULATOR = path.join(BIN, 'rack-emulator')
const TARN_CTL = path.join(BIN, 'tarn-ctl')

// Why the end-to-end tests cannot run here, or null.
function missingPrograms() {
	const missing = [EMULATOR, TARN_CTL].filter((p) => !fs.existsSync(p))
	return missing.length > 0 ? `not built: ${missing.join(', ')} (scripts/build)` : null
}

// Waits for a state, never for a time: resolves with the condition's first truthy value; the deadline
// is generous for a busy machine.
async function waitFor(what, condition, timeoutMs = 20000) {
	const end = Date.now() + timeoutMs
	for (;;) {
		const value = await condition()
		if (value) return value
		if (Date.now() > end) throw new Error(`timed out waiting for ${what}`)
		await new Promise((resolve) => setTimeout(resolve, 20))
	}
}

// A home folder of the tests' own for tarn-ctl's label files, removed at the end.
let home = null
function testHome() {
	if (!home) {
		home = fs.mkdtempSync(path.join(os.tmpdir(), 'companion-test-home-'))
		process.on('exit', () => fs.rmSync(home, { recursive: true, force: true }))
	}
	return { ...process.env, HOME: home }
}

// A program whose output lines are kept.
class Program {
	constructor(file, args) {
		this.lines = []
		this.process = spawn(file, args, { stdio: ['ignore', 'pipe', 'pipe'], env: testHome() })
		this.ended = new Promise((resolve) => this.process.on('exit', (code) => resolve(code)))
		let rest = ''
		const take = (chunk) => {
			const text = rest + chunk
			const parts = text.split('\n')
			rest = parts.pop()
			this.lines.push(...parts)
		}
		this.process.stdout.setEncoding('utf8').on('data', take)
		this.process.stderr.setEncoding('utf8').on('data', take)
	}

	waitForLine(what, text) {
		return waitFor(what, () => {
			if (this.process.exitCode !== null) throw new Error(`${what}: ended (${this.process.exitCode}): ${this.lines}`)
			return this.lines.some((line) => line.includes(text))
		})
	}

	async stop() {
		if (this.process.exitCode === null && this.process.signalCode === null) this.process.kill('SIGTERM')
		return this.ended
	}
}

// build/bin/rack-emulator with racks at the given addresses ([address, name]) and its log.
class Emulator extends Program {
	constructor(racks, extra = ['--indicator-rate', '0']) {
		const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'companion-test-')), 'frames.log')
		super(EMULATOR, ['--log', log, ...extra, ...racks.flatMap(([address, name]) => ['--rack', `${address},${name}`])])
		this.log = log
	}

	ready() {
		return this.waitForLine('the emulator to get ready', 'ready')
	}

	// The log's lines as objects (a line being written is left out).
	entries() {
		if (!fs.existsSync(this.log)) return []
		return fs
			.readFileSync(this.log, 'utf8')
			.split('\n')
			.flatMap((row) => {
				try {
					return [JSON.parse(row)]
				} catch {
					return []
				}
			})
	}

	// Payloads (hex) the rack at the address received on its control port, in order.
	framesIn(address) {
		return this.entries()
			.filter((e) => e.rack === address && e.port === 51001 && e.direction === 'in')
			.map((e) => e.payload)
	}

	async stop() {
		const code = await super.stop()
		fs.rmSync(path.dirname(this.log), { recursive: true, force: true })
		return code
	}
}

// tarn-ctl serve --osc 127.0.0.1:PORT for the racks at the addresses.
async function startServe(port, sweep, racks) {
	const serve = new Program(TARN_CTL, ['serve', '--osc', `127.0.0.1:${port}`, '--sweep', sweep, ...racks])
	await serve.waitForLine('the OSC service to listen', `OSC: UDP port ${port}`)
	return serve
}

// Another program changes the rack (tarn-ctl set): the service hears of it only through the rack's
// report.
function setElsewhere(sweep, rack, ...settings) {
	return new Promise((resolve, reject) =>
		execFile(
			TARN_CTL,
			['set', '--sweep', sweep, rack, ...settings],
			{ timeout: 120000, env: testHome() },
			(error, stdout, stderr) =>
				error ? reject(new Error(`tarn-ctl set: ${error.message} ${stdout}${stderr}`)) : resolve(),
		),
	)
}

function freeUdpPort() {
	return new Promise((resolve) => {
		const socket = dgram.createSocket('udp4')
		socket.bind(0, '127.0.0.1', () => {
			const { port } = socket.address()
			socket.close(() => resolve(port))
		})
	})
}

// A channel of an emulated rack as it starts (tools/rack-emulator); channel counts from 0.
function startChannel(channel) {
	return {
		filter: channel === 7 ? 1 : 0,
		front: 0,
		input: channel % 3,
		lowz: 0,
		pad: Math.floor(channel / 2) % 2,
		phantom: channel % 2,
		phase: 0,
		mic: 10 + channel,
		line: 5 + channel,
		di: channel,
	}
}

// The 20-byte channel SettingsCommand as hex, as the rack link sends it (DI gain plus 60): the
// channel's start state with the changes.
function settingsCommand(channel, changes) {
	const s = { ...startChannel(channel), ...changes }
	const body = [99, channel, 0, 0, s.filter, s.front, s.input, s.lowz, s.pad, s.phantom, s.phase, s.mic, s.line]
	body.push(s.di + 60, 0, 0, 0, 0, 0, 0)
	return Buffer.from(body.map((b) => b & 0xff)).toString('hex')
}

// The rack-wide SettingsCommands a rack received, as bytes.
function rackWideCommands(frames) {
	return frames.filter((f) => f.startsWith('6308') && f.length === 40).map((f) => Buffer.from(f, 'hex'))
}

module.exports = {
	missingPrograms,
	waitFor,
	Emulator,
	startServe,
	setElsewhere,
	freeUdpPort,
	settingsCommand,
	rackWideCommands,
}
