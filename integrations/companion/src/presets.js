const { RACKS, CHANNELS, channelKey, rackKey, numbers } = require('./controls')
const { targetOptions } = require('./options')
const { colours } = require('./feedbacks')

const DARK_RED = 0x400000

function button(category, name, text, style, down, feedbacks) {
	return {
		type: 'button',
		category,
		name,
		style: { text, size: 'auto', color: colours.WHITE, bgcolor: colours.BLACK, ...style },
		steps: [{ down, up: [] }],
		feedbacks,
	}
}

function channelButton(rack, channel, variable) {
	const target = targetOptions(rack, channel)
	return button(
		`Rack ${rack}`,
		`Channel ${channel}: name and gain`,
		`${variable(channelKey(rack, channel, 'name'))}\\n${variable(channelKey(rack, channel, 'gain'))} dB`,
		{},
		[],
		[
			{ feedbackId: 'signal', options: { ...target, level: 'any' }, style: { bgcolor: colours.GREEN } },
			{ feedbackId: 'signal', options: { ...target, level: 'red' }, style: { bgcolor: colours.RED } },
		],
	)
}

function gainButton(rack, channel, amount) {
	return button(
		`Rack ${rack}`,
		`Channel ${channel}: gain ${amount > 0 ? 'up' : 'down'} ${Math.abs(amount)} dB`,
		`CH ${channel}\\nGAIN ${amount > 0 ? '+' : '-'}`,
		{ size: '14' },
		[{ actionId: 'gain_step', options: { ...targetOptions(rack, channel), amount } }],
		[],
	)
}

function phantomButton(rack, channel, variable) {
	const target = targetOptions(rack, channel)
	return button(
		`Rack ${rack}`,
		`Channel ${channel}: phantom power`,
		`48V\\n${variable(channelKey(rack, channel, 'name'))}`,
		{ size: '14' },
		[{ actionId: 'phantom', options: { ...target, mode: 'toggle' } }],
		[{ feedbackId: 'phantom_on', options: target, style: { bgcolor: colours.RED } }],
	)
}

// A page per rack: its link lamp; per channel a button with name and gain lit by the signal lamp,
// gain up and down by 1 dB, and phantom power showing its state. Variables are named with the
// connection's label (the module's "tarn" unless renamed).
function presetDefinitions(label) {
	const presets = {}

	for (const rack of numbers(RACKS)) {
		const category = `Rack ${rack}`
		const variable = (key) => `$(${label}:${key})`

		presets[`r${rack}_link`] = button(
			category,
			`Rack ${rack} link`,
			`Rack ${rack}\\n${variable(rackKey(rack, 'device'))}`,
			{ bgcolor: DARK_RED },
			[],
			[{ feedbackId: 'connected', options: targetOptions(rack), style: { bgcolor: colours.GREEN } }],
		)

		// Row by row: the channel buttons, gain up, gain down, phantom; channel 1 to 8 in each.
		const rows = [
			['channel', channelButton],
			['gain_up', (r, c) => gainButton(r, c, 1)],
			['gain_down', (r, c) => gainButton(r, c, -1)],
			['phantom', phantomButton],
		]
		for (const [kind, make] of rows)
			for (const channel of numbers(CHANNELS)) presets[`r${rack}_c${channel}_${kind}`] = make(rack, channel, variable)
	}

	return presets
}

module.exports = { presetDefinitions }
