const { RACKS, CHANNELS, numbers } = require('./controls')

// The rack and channel dropdowns shared by actions and feedbacks. The channel list belongs to the
// chosen rack (one dropdown per rack, the others hidden), so it can show that rack's channel names.

function channelOptionId(rack) {
	return `channel_r${rack}`
}

function rackOption(state) {
	return {
		type: 'dropdown',
		id: 'rack',
		label: 'Rack',
		default: 1,
		choices: numbers(RACKS).map((rack) => ({ id: rack, label: state.rackLabel(rack) })),
	}
}

function channelOptions(state) {
	return numbers(RACKS).map((rack) => ({
		type: 'dropdown',
		id: channelOptionId(rack),
		label: 'Channel',
		default: 1,
		choices: numbers(CHANNELS).map((channel) => ({ id: channel, label: state.channelLabel(rack, channel) })),
		isVisibleExpression: `$(options:rack) == ${rack}`,
	}))
}

// The rack and channel an action or feedback's options name.
function targetOf(options) {
	const rack = Number(options.rack) || 1
	const channel = Number(options[channelOptionId(rack)]) || 1
	return { rack, channel }
}

// Options that choose rack 'rack' and channel 'channel', as presets give them.
function targetOptions(rack, channel) {
	return channel ? { rack, [channelOptionId(rack)]: channel } : { rack }
}

function optionsFor(scope, state) {
	if (scope === 'channel') return [rackOption(state), ...channelOptions(state)]
	if (scope === 'rack') return [rackOption(state)]
	return []
}

module.exports = { optionsFor, targetOf, targetOptions }
