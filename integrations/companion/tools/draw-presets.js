// Draws the presets of rack 1 as buttons, with the values and lamps of a live emulated rack (through
// tarn-ctl serve, as the tests run them): a sketch of how they look on a panel, for the README. The
// texts, colours and lit feedbacks come from the module's own definitions; the button drawing is a
// plain one, not Companion's.
//
//   tests/support/in_own_network.sh node integrations/companion/tools/draw-presets.js docs/companion-presets.png

const { execFileSync } = require('node:child_process')
const fs = require('node:fs')
const os = require('node:os')
const path = require('node:path')
const rig = require('../test/support/rig')
const { TarnClient } = require('../src/client')
const { presetDefinitions } = require('../src/presets')
const { valueOf } = require('../src/feedbacks')

const RACK = '127.0.95.11'
const SWEEP = '127.0.95.1'
const NAMES = ['Kick In', 'Snare', 'Hi-Hat', 'Tom 1', 'Tom 2', 'OH L', 'OH R', 'Bass DI']
const BUTTON = 72

function colour(rgb) {
	return `#${rgb.toString(16).padStart(6, '0')}`
}

// One button as it shows now: its text with the variables' values, the colour of its last lit
// feedback.
function buttonHtml(preset, state) {
	const text = preset.style.text.replace(/\$\(tarn:([a-z0-9_]+)\)/g, (_, key) => state.get(key) ?? '')
	let bgcolor = preset.style.bgcolor
	for (const feedback of preset.feedbacks)
		if (valueOf(feedback.feedbackId, feedback.options, state)) bgcolor = feedback.style.bgcolor
	// 'auto' text may wrap, as Companion fits it to the button.
	const auto = preset.style.size === 'auto'
	const size = auto ? 12 : Number(preset.style.size)
	const lines = text
		.split('\\n')
		.map((line) => line.replace(/&/g, '&amp;').replace(/</g, '&lt;'))
		.join('<br>')
	return `<div class="b" style="background:${colour(bgcolor)};color:${colour(preset.style.color)};font-size:${size}px;white-space:${auto ? 'normal' : 'nowrap'}">${lines}</div>`
}

async function main() {
	const out = path.resolve(process.argv[2] || 'companion-presets.png')
	const emulator = new rig.Emulator([[RACK, 'Stage Left 01']], [])
	await emulator.ready()
	const port = await rig.freeUdpPort()
	const serve = await rig.startServe(port, SWEEP, [RACK])
	const client = new TarnClient({ host: '127.0.0.1', port, localPort: 0 })
	client.start()
	try {
		await rig.waitFor('rack 1 read', () => client.status === 'ok' && client.state.unknownPaths(1).length === 0)
		const sets = NAMES.map((name, i) => ({ address: `/tarn/rack/1/ch/${i + 1}/name`, args: [name] }))
		sets.push(
			{ address: '/tarn/rack/1/ch/1/input', args: ['mic'] },
			{ address: '/tarn/rack/1/ch/1/phantom', args: [1] },
		)
		client.send(sets)
		await rig.waitFor('the names', () => client.state.channel(1, 8, 'name') === NAMES[7])
		await rig.waitFor('a lit signal lamp', () =>
			[1, 2, 3, 4, 5, 6, 7, 8].some((c) => client.state.channel(1, c, 'signal') > 0),
		)

		const presets = Object.entries(presetDefinitions('tarn')).filter(([id]) => id.startsWith('r1_'))
		const link = presets.find(([id]) => id === 'r1_link')[1]
		const rows = ['channel', 'gain_up', 'gain_down', 'phantom'].map((kind) =>
			presets.filter(([id]) => id.endsWith(`_${kind}`)).map(([, preset]) => preset),
		)
		const html = `<!doctype html><meta charset="utf-8"><style>
body{margin:0;padding:12px;background:#222;font-family:sans-serif}
.r{display:flex;gap:6px;margin-bottom:6px}
.b{width:${BUTTON}px;height:${BUTTON}px;border-radius:4px;display:flex;align-items:center;justify-content:center;text-align:center;line-height:1.2;overflow:hidden;padding:2px;box-sizing:border-box}
</style>
<div class="r">${buttonHtml(link, client.state)}</div>
${rows.map((row) => `<div class="r">${row.map((p) => buttonHtml(p, client.state)).join('')}</div>`).join('\n')}`

		const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'draw-presets-'))
		const page = path.join(folder, 'presets.html')
		fs.writeFileSync(page, html)
		const width = 24 + 8 * BUTTON + 7 * 6
		const height = 24 + 5 * BUTTON + 4 * 6
		execFileSync(
			'chromium',
			[
				'--headless=new',
				'--no-sandbox',
				'--hide-scrollbars',
				`--user-data-dir=${path.join(folder, 'profile')}`,
				`--screenshot=${out}`,
				`--window-size=${width},${height}`,
				`file://${page}`,
			],
			{ stdio: 'ignore' },
		)
		fs.rmSync(folder, { recursive: true, force: true })
		console.log(out)
	} finally {
		await client.stop()
		await serve.stop()
		await emulator.stop()
	}
}

main().catch((error) => {
	console.error(error)
	process.exitCode = 1
})
