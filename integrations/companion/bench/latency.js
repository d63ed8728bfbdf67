// How fast the module follows the racks, against tarn-ctl's OSC service and an emulated rack whose
// signal lamps move by themselves (build/bin, as the tests use them):
//   - lamp change at the rack to the module's variable: from the rack's IndicatorReport (its time in the
//     emulator's frame log) to the module passing the new value on (when Companion's variables and
//     feedbacks get it);
//   - the service stopped to the status turning bad, and started again to the status turning good.
//
//   tests/support/in_own_network.sh node integrations/companion/bench/latency.js [SECONDS] [STOPS]

const rig = require('../test/support/rig')
const { TarnClient } = require('../src/client')

const RACK = '127.0.99.11'
const SWEEP = '127.0.99.1'

function figures(samples) {
	const sorted = [...samples].sort((a, b) => a - b)
	const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
	return `n=${sorted.length} median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`
}

// The lamp of a channel (from 0) in an IndicatorReport's payload: 0 dark, 1 green, 2 red.
function lampOf(payload, channel) {
	const bytes = Buffer.from(payload, 'hex')
	const bit = 0x80 >> channel
	return bytes[2] & bit ? 2 : bytes[1] & bit ? 1 : 0
}

async function main() {
	const seconds = Number(process.argv[2] || 20)
	const stops = Number(process.argv[3] || 5)
	const problem = rig.missingPrograms()
	if (problem) throw new Error(problem)

	const emulator = new rig.Emulator([[RACK, 'Bench 01']], [])
	await emulator.ready()
	const port = await rig.freeUdpPort()
	let serve = await rig.startServe(port, SWEEP, [RACK])
	const client = new TarnClient({ host: '127.0.0.1', port, localPort: 0 })
	const passedOn = [] // { channel (from 0), value, ms since the epoch }
	client.on('changed', (keys) => {
		const now = performance.timeOrigin + performance.now()
		for (const key of keys) {
			const match = /^r1_c(\d)_signal$/.exec(key)
			if (match) passedOn.push({ channel: Number(match[1]) - 1, value: client.state.get(key), at: now })
		}
	})
	client.start()
	await rig.waitFor('rack 1 read', () => client.status === 'ok' && client.state.unknownPaths(1).length === 0)
	const from = passedOn.length
	await new Promise((resolve) => setTimeout(resolve, seconds * 1000))

	// Each change passed on, matched with the report that started the lamp's last run of the new value
	// before it (reports after that run showed a newer value not passed on yet).
	const reports = emulator
		.entries()
		.filter((e) => e.rack === RACK && e.direction === 'out' && e.payload?.startsWith('03') && e.length === 3)
	const latencies = []
	for (const change of passedOn.slice(from)) {
		let i = reports.findLastIndex((r) => r.time * 1000 < change.at)
		while (i >= 0 && lampOf(reports[i].payload, change.channel) !== change.value) i--
		while (i > 0 && lampOf(reports[i - 1].payload, change.channel) === change.value) i--
		if (i >= 0) latencies.push(change.at - reports[i].time * 1000)
	}
	console.log(`lamp change at the rack to the module's variable: ${figures(latencies)}`)

	const bad = []
	const good = []
	for (let i = 0; i < stops; i++) {
		await serve.stop()
		const stopped = performance.now()
		await rig.waitFor('status bad', () => client.status === 'lost')
		bad.push(performance.now() - stopped)
		serve = await rig.startServe(port, SWEEP, [RACK])
		const started = performance.now()
		await rig.waitFor('status good', () => client.status === 'ok')
		good.push(performance.now() - started)
	}
	console.log(`service stopped to status bad: ${figures(bad)}`)
	console.log(`service listening again to status good: ${figures(good)}`)

	await client.stop()
	await serve.stop()
	await emulator.stop()
}

main().catch((error) => {
	console.error(error)
	process.exitCode = 1
})
