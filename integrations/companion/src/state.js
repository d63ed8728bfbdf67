const { channelKey, rackKey, keyOfPath, pathsOfRack } = require('./controls')

// The values the service reported, by key (r1_c3_gain, r1_connected): what the variables show and the
// feedbacks and actions read. A value not heard of yet is undefined.
class TarnState {
	constructor() {
		this.values = new Map()
	}

	// Takes a reported value; returns its key when it is a value the module follows and it changed.
	apply(path, value) {
		const key = keyOfPath(path)
		if (!key || value === undefined || this.values.get(key) === value) return null

		this.values.set(key, value)
		return key
	}

	get(key) {
		return this.values.get(key)
	}

	channel(rack, channel, name) {
		return this.values.get(channelKey(rack, channel, name))
	}

	rack(rack, name) {
		return this.values.get(rackKey(rack, name))
	}

	isConnected(rack) {
		return this.rack(rack, 'connected') === 1
	}

	// Forgets everything (the service was away: whatever it holds now is unknown).
	clear() {
		this.values.clear()
	}

	// The addresses of a rack whose values are still unknown.
	unknownPaths(rack) {
		return pathsOfRack(rack).filter((path) => !this.values.has(keyOfPath(path)))
	}

	// "2: Stage Left 01" once the device name is known, else "2".
	rackLabel(rack) {
		const device = this.rack(rack, 'device')
		return device ? `${rack}: ${device}` : `${rack}`
	}

	// "3: Kick In" once the channel's name is known, else "3".
	channelLabel(rack, channel) {
		const name = this.channel(rack, channel, 'name')
		return name ? `${channel}: ${name}` : `${channel}`
	}
}

module.exports = { TarnState }
