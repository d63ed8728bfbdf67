const { combineRgb } = require('@companion-module/base')
const { CHANNEL_SWITCHES, RACK_SWITCHES } = require('./actions')
const { optionsFor, targetOf } = require('./options')

const WHITE = combineRgb(255, 255, 255)
const BLACK = combineRgb(0, 0, 0)
const RED = combineRgb(200, 0, 0)
const GREEN = combineRgb(0, 160, 0)
const AMBER = combineRgb(230, 150, 0)

const SIGNAL_LEVELS = [
	{ id: 'any', label: 'Green or red' },
	{ id: 'red', label: 'Red' },
]

// Each feedback: its type, scope (as the actions'), own options, the keys' names it depends on, and
// its value in the known state: true or false for a lamp, { text } for the gain.
const FEEDBACKS = [
	...CHANNEL_SWITCHES.map(({ name, label }) => ({
		id: `${name}_on`,
		type: 'boolean',
		name: `${label} is on`,
		scope: 'channel',
		options: [],
		dependsOn: [name],
		style: { bgcolor: name === 'phantom' ? RED : AMBER, color: WHITE },
		value: ({ rack, channel }, _options, state) => state.channel(rack, channel, name) === 1,
	})),
	...RACK_SWITCHES.map(({ name, label }) => ({
		id: `${name}_on`,
		type: 'boolean',
		name: `${label} is on`,
		scope: 'rack',
		options: [],
		dependsOn: [name],
		style: { bgcolor: AMBER, color: BLACK },
		value: ({ rack }, _options, state) => state.rack(rack, name) === 1,
	})),
	{
		id: 'signal',
		type: 'boolean',
		name: 'Signal lamp is lit',
		scope: 'channel',
		options: [{ type: 'dropdown', id: 'level', label: 'Lit', default: 'any', choices: SIGNAL_LEVELS }],
		dependsOn: ['signal'],
		style: { bgcolor: GREEN, color: WHITE },
		value: ({ rack, channel }, options, state) => {
			const lamp = state.channel(rack, channel, 'signal') ?? 0
			return options.level === 'red' ? lamp === 2 : lamp > 0
		},
	},
	{
		id: 'connected',
		type: 'boolean',
		name: 'Rack is connected',
		scope: 'rack',
		options: [],
		dependsOn: ['connected'],
		style: { bgcolor: GREEN, color: WHITE },
		value: ({ rack }, _options, state) => state.isConnected(rack),
	},
	{
		id: 'gain_text',
		type: 'advanced',
		name: 'Gain as text (with the channel name)',
		scope: 'channel',
		options: [{ type: 'checkbox', id: 'with_name', label: 'Channel name above', default: true }],
		dependsOn: ['gain', 'name'],
		value: ({ rack, channel }, options, state) => {
			const gain = state.channel(rack, channel, 'gain')
			const name = state.channel(rack, channel, 'name') || `Ch ${channel}`
			const text = gain === undefined ? '-- dB' : `${gain} dB`
			return { text: options.with_name ? `${name}\\n${text}` : text }
		},
	},
]

function valueOf(feedbackId, options, state) {
	const feedback = FEEDBACKS.find((f) => f.id === feedbackId)
	return feedback.value(targetOf(options), options, state)
}

// The feedbacks whose value may change with these keys (r1_c3_phantom names 'phantom').
function feedbacksAffectedBy(keys) {
	const names = new Set(keys.map((key) => key.slice(key.lastIndexOf('_') + 1)))
	return FEEDBACKS.filter((f) => f.dependsOn.some((name) => names.has(name))).map((f) => f.id)
}

function feedbackDefinitions(client) {
	return Object.fromEntries(
		FEEDBACKS.map((feedback) => [
			feedback.id,
			{
				type: feedback.type,
				name: feedback.name,
				defaultStyle: feedback.style,
				options: [...optionsFor(feedback.scope, client.state), ...feedback.options],
				callback: ({ options }) => valueOf(feedback.id, options, client.state),
			},
		]),
	)
}

module.exports = {
	valueOf,
	feedbacksAffectedBy,
	feedbackDefinitions,
	colours: { WHITE, BLACK, RED, GREEN, AMBER },
}
