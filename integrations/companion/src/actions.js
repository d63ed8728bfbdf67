const { GAIN_RANGES, HEADPHONE_STEPS, channelPath, rackPath, numbers } = require('./controls')
const { optionsFor, targetOf } = require('./options')

// What each action sends: a table of entries, each with its scope ('channel': rack and channel
// dropdowns; 'rack': a rack dropdown; 'none'), its own options, and the messages it makes from the
// chosen rack and channel, its options and the known state. A message with one argument is a set;
// one with none is a command or a query.

const MODES = [
	{ id: 'on', label: 'On' },
	{ id: 'off', label: 'Off' },
	{ id: 'toggle', label: 'Toggle' },
]

function modeOption() {
	return { type: 'dropdown', id: 'mode', label: 'Set', default: 'toggle', choices: MODES }
}

// 0 or 1 for a switch's mode, from its current value for a toggle (null while that is unknown).
function switchValue(mode, current) {
	if (mode === 'on') return 1
	if (mode === 'off') return 0
	return current === undefined ? null : current ? 0 : 1
}

function set(address, value) {
	return value === null || value === undefined ? [] : [{ address, args: [value] }]
}

const CHANNEL_SWITCHES = [
	{ name: 'phantom', label: 'Phantom power (48 V)' },
	{ name: 'pad', label: 'Pad' },
	{ name: 'lowz', label: 'Low impedance' },
	{ name: 'front', label: 'Front input' },
	{ name: 'filter', label: 'Filter' },
]

const RACK_SWITCHES = [
	{ name: 'mono', label: 'Mono' },
	{ name: 'lock', label: 'Lock the unit' },
]

const INPUTS = [
	{ id: 'mic', label: 'Mic' },
	{ id: 'line', label: 'Line' },
	{ id: 'di', label: 'DI' },
]

// The gain a step reaches: the current gain plus the amount, kept within the current input's range
// (null while the gain is unknown).
function steppedGain(current, input, amount) {
	if (current === undefined) return null
	const range = GAIN_RANGES[input] ?? GAIN_RANGES.mic
	return Math.min(range.highest, Math.max(range.lowest, Math.round(current + amount)))
}

const ACTIONS = [
	{
		id: 'gain_set',
		name: 'Gain: set (dB)',
		scope: 'channel',
		options: [{ type: 'number', id: 'db', label: 'Gain (dB)', default: 40, min: -20, max: 70, step: 1 }],
		messages: ({ rack, channel }, options) => set(channelPath(rack, channel, 'gain'), Number(options.db)),
	},
	{
		id: 'gain_step',
		name: 'Gain: step up or down (dB)',
		scope: 'channel',
		options: [{ type: 'number', id: 'amount', label: 'Step (dB, minus to lower)', default: 1, min: -90, max: 90 }],
		messages: ({ rack, channel }, options, state) =>
			set(
				channelPath(rack, channel, 'gain'),
				steppedGain(
					state.channel(rack, channel, 'gain'),
					state.channel(rack, channel, 'input'),
					Number(options.amount),
				),
			),
	},
	{
		id: 'input',
		name: 'Input: mic, line or DI',
		scope: 'channel',
		options: [{ type: 'dropdown', id: 'input', label: 'Input', default: 'mic', choices: INPUTS }],
		messages: ({ rack, channel }, options) => set(channelPath(rack, channel, 'input'), String(options.input)),
	},
	...CHANNEL_SWITCHES.map(({ name, label }) => ({
		id: name,
		name: `${label}: on, off or toggle`,
		scope: 'channel',
		options: [modeOption()],
		messages: ({ rack, channel }, options, state) =>
			set(channelPath(rack, channel, name), switchValue(options.mode, state.channel(rack, channel, name))),
	})),
	...RACK_SWITCHES.map(({ name, label }) => ({
		id: name,
		name: `${label}: on, off or toggle`,
		scope: 'rack',
		options: [modeOption()],
		messages: ({ rack }, options, state) =>
			set(rackPath(rack, name), switchValue(options.mode, state.rack(rack, name))),
	})),
	{
		id: 'headphone',
		name: 'Headphone source',
		scope: 'rack',
		options: [
			{
				type: 'dropdown',
				id: 'step',
				label: 'Source step',
				default: 0,
				choices: numbers(HEADPHONE_STEPS).map((n) => ({ id: n - 1, label: `Step ${n - 1}` })),
			},
		],
		messages: ({ rack }, options) => set(rackPath(rack, 'headphone'), Number(options.step)),
	},
]

// The messages an action sends for its options, in the state known now.
function messagesOf(actionId, options, state) {
	const action = ACTIONS.find((a) => a.id === actionId)
	return action ? action.messages(targetOf(options), options, state) : []
}

// Companion's action definitions: each sends its messages through the client.
function actionDefinitions(client) {
	return Object.fromEntries(
		ACTIONS.map((action) => [
			action.id,
			{
				name: action.name,
				options: [...optionsFor(action.scope, client.state), ...action.options],
				callback: ({ options }) => client.send(messagesOf(action.id, options, client.state)),
			},
		]),
	)
}

module.exports = { CHANNEL_SWITCHES, RACK_SWITCHES, messagesOf, actionDefinitions }
