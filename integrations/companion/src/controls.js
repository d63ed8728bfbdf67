// The application's OSC addresses the module uses (docs/OSC.md), and the names the module gives
// their values: a value's key is also its Companion variable id (r1_c3_gain, r1_connected).

const RACKS = 8
const CHANNELS = 8

// Per channel, /tarn/rack/R/ch/C/NAME.
const CHANNEL_CONTROLS = ['gain', 'input', 'phantom', 'pad', 'lowz', 'phase', 'front', 'filter', 'name', 'signal']

// Rack-wide, /tarn/rack/R/NAME.
const RACK_CONTROLS = ['connected', 'device', 'mono', 'lock', 'headphone']

// The gain range of each input in dB; the service clamps a set to it.
const GAIN_RANGES = {
	mic: { lowest: 20, highest: 70 },
	line: { lowest: -20, highest: 20 },
	di: { lowest: 30, highest: 60 },
}

const HEADPHONE_STEPS = 15

function channelPath(rack, channel, name) {
	return `/tarn/rack/${rack}/ch/${channel}/${name}`
}

function rackPath(rack, name) {
	return `/tarn/rack/${rack}/${name}`
}

function channelKey(rack, channel, name) {
	return `r${rack}_c${channel}_${name}`
}

function rackKey(rack, name) {
	return `r${rack}_${name}`
}

// The key of an address the module follows, or null for any other address.
function keyOfPath(path) {
	const match = /^\/tarn\/rack\/([1-8])\/(?:ch\/([1-8])\/)?([a-z]+)$/.exec(path)
	if (!match) return null

	const [, rack, channel, name] = match
	if (channel) return CHANNEL_CONTROLS.includes(name) ? channelKey(rack, channel, name) : null
	return RACK_CONTROLS.includes(name) ? rackKey(rack, name) : null
}

// Every address of one rack the module follows, rack-wide first.
function pathsOfRack(rack) {
	const paths = RACK_CONTROLS.map((name) => rackPath(rack, name))

	for (let channel = 1; channel <= CHANNELS; channel++)
		for (const name of CHANNEL_CONTROLS) paths.push(channelPath(rack, channel, name))

	return paths
}

function numbers(count) {
	return Array.from({ length: count }, (_, i) => i + 1)
}

module.exports = {
	RACKS,
	CHANNELS,
	CHANNEL_CONTROLS,
	RACK_CONTROLS,
	GAIN_RANGES,
	HEADPHONE_STEPS,
	channelPath,
	rackPath,
	channelKey,
	rackKey,
	keyOfPath,
	pathsOfRack,
	numbers,
}
