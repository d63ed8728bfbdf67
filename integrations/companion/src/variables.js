const { RACKS, CHANNELS, CHANNEL_CONTROLS, RACK_CONTROLS, channelKey, rackKey, numbers } = require('./controls')

const CHANNEL_NAMES = {
	gain: 'gain (dB)',
	input: 'input (mic, line, di)',
	phantom: 'phantom power (0, 1)',
	pad: 'pad (0, 1)',
	lowz: 'low impedance (0, 1)',
	phase: 'phase (0, 1)',
	front: 'front input (0, 1)',
	filter: 'filter (0, 1)',
	name: 'name',
	signal: 'signal lamp (0 dark, 1 green, 2 red)',
}

const RACK_NAMES = {
	connected: 'connected (0, 1)',
	device: 'device name',
	mono: 'mono (0, 1)',
	lock: 'unit locked (0, 1)',
	headphone: 'headphone source step',
}

// One variable per value the module follows, named as the state's keys: r1_c3_gain, r1_connected.
function variableDefinitions() {
	const definitions = []

	for (const rack of numbers(RACKS)) {
		for (const name of RACK_CONTROLS)
			definitions.push({ variableId: rackKey(rack, name), name: `Rack ${rack} ${RACK_NAMES[name]}` })

		for (const channel of numbers(CHANNELS))
			for (const name of CHANNEL_CONTROLS)
				definitions.push({
					variableId: channelKey(rack, channel, name),
					name: `Rack ${rack} channel ${channel} ${CHANNEL_NAMES[name]}`,
				})
	}

	return definitions
}

// The values of the given keys, as Companion's variables take them.
function variableValues(state, keys) {
	return Object.fromEntries(keys.map((key) => [key, state.get(key)]))
}

module.exports = { variableDefinitions, variableValues }
