const { EventEmitter } = require('node:events')
const { TarnLink, TIMING } = require('./link')
const { TarnState } = require('./state')
const { RACKS, rackPath, pathsOfRack } = require('./controls')

// Changes are passed on at most this often, so a burst of reports makes one update of variables and
// feedbacks.
const FLUSH_MS = 10

// Racks whose values are asked for after contact go one per this many ms, so the answers (about 85
// per rack) never arrive all at once.
const RACK_QUERY_SPACING_MS = 25

// Unknown values asked for again (a lost answer) at most this many per probe.
const REQUERY_LIMIT = 40

// What the module knows of the application, apart from Companion: the link to its OSC service and the
// values it reported. Events:
//   'status' (status, text): as TarnLink's;
//   'changed' (keys): values that changed (keys as in TarnState), a batch at a time;
//   'labels' (): a device or channel name changed, so the dropdowns' texts did;
//   'refused' (text): the service refused a message ("/tarn/rack/1/ch/5/phantom: phantom needs the
//     mic input").
class TarnClient extends EventEmitter {
	constructor({ host, port, localPort }, timing = TIMING) {
		super()
		this.state = new TarnState()
		this.link = new TarnLink({ host, port, localPort, probePath: rackPath(1, 'connected'), timing })
		this.pending = new Set() // keys changed since the last batch
		this.labelsChanged = false // a name among them
		this.flushTimer = null
		this.rackQueue = []
		this.rackTimer = null
		this.racksToRead = new Set()

		this.link.on('status', (status, text) => {
			if (status === 'lost') this.racksUnreachable()
			this.emit('status', status, text)
		})
		this.link.on('contact', () => this.contact())
		this.link.on('message', (message) => this.received(message))
	}

	get status() {
		return this.link.status
	}

	start() {
		this.link.start()
	}

	// The promise resolves once the link's socket is closed.
	stop() {
		clearTimeout(this.flushTimer)
		clearTimeout(this.rackTimer)
		return this.link.stop()
	}

	// Sends sets (messages with one argument) and commands (none) as one bundle, each set followed by
	// a query of its address: the answer brings the value as applied (clamped, or unchanged when
	// refused), which feedback would not send when it equals what the service sent before.
	send(messages) {
		const queries = messages.filter((m) => m.args.length === 1).map((m) => ({ address: m.address, args: [] }))
		this.link.send([...messages, ...queries])
	}

	// The service answers again: everything it holds may have changed. Every rack's link and name are
	// asked for; a connected rack's other values then follow.
	contact() {
		this.racksToRead = new Set(Array.from({ length: RACKS }, (_, i) => i + 1))
		const queries = []
		for (const rack of this.racksToRead) queries.push(rackPath(rack, 'connected'), rackPath(rack, 'device'))
		this.query(queries)
	}

	// With the service gone, no rack is reachable through it: their link lamps go dark until the
	// service answers again.
	racksUnreachable() {
		for (let rack = 1; rack <= RACKS; rack++) this.changed(this.state.apply(rackPath(rack, 'connected'), 0))
	}

	query(paths) {
		this.link.send(paths.map((address) => ({ address, args: [] })))
	}

	readRack(rack) {
		this.racksToRead.delete(rack)
		if (this.rackQueue.includes(rack)) return

		this.rackQueue.push(rack)
		if (!this.rackTimer) this.readNextRack()
	}

	readNextRack() {
		const rack = this.rackQueue.shift()
		if (rack === undefined) {
			this.rackTimer = null
			return
		}

		this.query(pathsOfRack(rack))
		this.rackTimer = setTimeout(() => this.readNextRack(), RACK_QUERY_SPACING_MS)
	}

	received({ address, args }) {
		if (address === '/tarn/error') {
			this.emit('refused', String(args[0]))
			return
		}

		if (args.length !== 1) return

		const value = args[0]
		const key = this.state.apply(address, value)
		const rack = Number(address.split('/')[3])

		if (address === rackPath(rack, 'connected') && value === 1 && (key || this.racksToRead.has(rack)))
			this.readRack(rack)

		if (address === rackPath(1, 'connected')) this.requeryUnknown()

		this.changed(key)
	}

	// Passes a changed value on with the next batch (nothing for a null key: nothing changed).
	changed(key) {
		if (!key) return

		this.pending.add(key)
		if (key.endsWith('_device') || key.endsWith('_name')) this.labelsChanged = true
		if (!this.flushTimer) this.flushTimer = setTimeout(() => this.flush(), FLUSH_MS)
	}

	// Once per probe answer: values of connected racks still unknown (an answer lost on the way) are
	// asked for again, a few at a time.
	requeryUnknown() {
		const paths = []
		for (let rack = 1; rack <= RACKS && paths.length < REQUERY_LIMIT; rack++)
			if (this.state.isConnected(rack) && !this.rackQueue.includes(rack))
				paths.push(...this.state.unknownPaths(rack).slice(0, REQUERY_LIMIT - paths.length))

		if (paths.length > 0) this.query(paths)
	}

	flush() {
		this.flushTimer = null
		const keys = [...this.pending]
		this.pending.clear()
		this.emit('changed', keys)

		if (this.labelsChanged) {
			this.labelsChanged = false
			this.emit('labels')
		}
	}
}

module.exports = { TarnClient }
