// The module package as Companion runs it (build/packages/tarn-2260zar-*.tgz from
// scripts/package-companion): its bundled main.js started over IPC, with this test in the host's place
// answering its registration and calling init and destroy. Companion's own module library checks
// what the module defines on the way, so this also proves the definitions are in Companion's format.

const { describe, before, after, test } = require('node:test')
const assert = require('node:assert/strict')
const { fork, execFileSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const rig = require('./support/rig')

const RACK = '127.0.96.11'
const SWEEP = '127.0.96.1'
const PACKAGES = path.resolve(__dirname, '../../../build/packages')

function builtPackage() {
	const found = fs.existsSync(PACKAGES) ? fs.readdirSync(PACKAGES).filter((f) => /^tarn-2260zar-.*\.tgz$/.test(f)) : []
	return found.length > 0 ? path.join(PACKAGES, found.sort().at(-1)) : null
}

function skipReason() {
	return rig.missingPrograms() ?? (builtPackage() ? false : 'no module package (scripts/package-companion)')
}

// The host's side of the module's IPC: calls from the module are kept and answered; calls to it
// return its answer.
class StandInCompanion {
	constructor(folder) {
		this.calls = []
		this.pending = new Map()
		this.nextId = 1
		this.child = fork(path.join(folder, 'main.js'), [], {
			env: {
				...process.env,
				MODULE_MANIFEST: path.join(folder, 'companion/manifest.json'),
				CONNECTION_ID: 'test-connection',
				VERIFICATION_TOKEN: 'test-token',
			},
			stdio: ['ignore', 'pipe', 'pipe', 'ipc'],
		})
		this.output = ''
		this.child.stdout.on('data', (d) => (this.output += d))
		this.child.stderr.on('data', (d) => (this.output += d))
		this.child.on('message', (message) => this.received(message))
	}

	received(message) {
		if (message.direction === 'response') {
			const pending = this.pending.get(message.callbackId)
			this.pending.delete(message.callbackId)
			if (pending) (message.success ? pending.resolve : pending.reject)(message.payload && JSON.parse(message.payload))
			return
		}

		this.calls.push({ name: message.name, payload: message.payload ? JSON.parse(message.payload) : undefined })
		if (message.callbackId)
			this.child.send({ direction: 'response', callbackId: message.callbackId, success: true, payload: '{}' })
	}

	call(name, payload) {
		const callbackId = this.nextId++
		return new Promise((resolve, reject) => {
			this.pending.set(callbackId, { resolve, reject })
			this.child.send({ direction: 'call', name, payload: JSON.stringify(payload), callbackId })
		})
	}

	last(name) {
		return this.calls.filter((c) => c.name === name).at(-1)?.payload
	}

	// The variables' values as set so far (the host receives them as a list of { id, value }).
	variables() {
		const values = {}
		for (const call of this.calls.filter((c) => c.name === 'setVariableValues'))
			for (const { id, value } of call.payload.newValues) values[id] = value
		return values
	}
}

describe('the module package in Companion', { skip: skipReason() }, () => {
	let emulator, serve, port, folder

	before(async () => {
		folder = fs.mkdtempSync(path.join(os.tmpdir(), 'companion-package-'))
		execFileSync('tar', ['xzf', builtPackage(), '-C', folder])
		emulator = new rig.Emulator([[RACK, 'Stage Left 03']])
		await emulator.ready()
		port = await rig.freeUdpPort()
		serve = await rig.startServe(port, SWEEP, [RACK])
	})

	after(async () => {
		await serve?.stop()
		await emulator?.stop()
		fs.rmSync(folder, { recursive: true, force: true })
	})

	test('registers, defines its controls, follows the rack, and ends', async () => {
		const host = new StandInCompanion(path.join(folder, 'pkg'))
		const ended = new Promise((resolve) => host.child.on('exit', resolve))
		try {
			await rig.waitFor('the registration', () => host.calls.some((c) => c.name === 'register'))
			assert.equal(host.last('register').connectionId, 'test-connection')

			const config = { host: '127.0.0.1', port, localPort: 0 }
			await host.call('init', { label: 'tarn', isFirstInit: false, config, secrets: {}, lastUpgradeIndex: -1 })

			await rig.waitFor('status ok and the rack in the variables', () => {
				const values = host.variables()
				return (
					host.last('set-status')?.status === 'ok' &&
					values.r1_device === 'Stage Left 03' &&
					values.r1_c1_gain !== undefined
				)
			})
			const presets = host.last('setPresetDefinitions').presets
			assert.equal(presets.length, 8 * 33)
			const actions = host.last('setActionDefinitions').actions.map((a) => a.id)
			for (const id of [
				'gain_set',
				'gain_step',
				'input',
				'phantom',
				'pad',
				'lowz',
				'front',
				'filter',
				'mono',
				'lock',
				'headphone',
			])
				assert.ok(actions.includes(id), id)
			const variables = host.last('setVariableDefinitions').variables.map((v) => v.id)
			assert.ok(['r1_c3_gain', 'r1_c3_name', 'r1_connected'].every((id) => variables.includes(id)))

			await host.call('destroy', {})
		} catch (error) {
			error.message += `\nmodule output:\n${host.output}\ncalls: ${host.calls.map((c) => c.name)}`
			throw error
		} finally {
			host.child.kill()
			await ended
		}
	})
})
