const dgram = require('node:dgram')
const { EventEmitter } = require('node:events')
const osc = require('./osc')

// Timing of the link, in ms. The service drops a subscription after 60 s without renewal; a probe
// query each second shows that the service still answers, and silence for longer than `silence`
// counts as gone.
const TIMING = {
	tick: 250,
	probe: 1000,
	silence: 3000,
	renew: 20000,
}

// The service drops a datagram that holds more messages than this (docs/OSC.md, Limits).
const MOST_MESSAGES_IN_A_DATAGRAM = 64

// The UDP link to the application's OSC service: one socket, bound to the local feedback port, sends
// and receives (the service answers queries to the sender's address and port, and sends feedback to
// the subscribed port, which is the same). It subscribes while the service answers, renews well
// inside the lapse, and tells the state of the link:
//   'status' (status, text): 'connecting' until the first answer, 'ok' while answers come, 'lost'
//     after `silence` without any, 'error' when the socket fails (the local port is taken);
//   'contact' (): the service answers again (at the start or after 'lost'): its state is unknown;
//   'message' ({ address, args }): each message received.
class TarnLink extends EventEmitter {
	constructor({ host, port, localPort = 0, probePath, timing = TIMING }) {
		super()
		this.host = host
		this.port = port
		this.localPort = localPort
		this.probePath = probePath
		this.timing = timing
		this.status = 'connecting'
		this.socket = null
		this.timer = null
		this.lastHeard = 0
		this.lastProbe = 0
		this.lastRenew = 0
		this.startedAt = 0
		this.sendProblem = null // why the last send failed (a name that does not resolve), or null
	}

	start() {
		const socket = dgram.createSocket('udp4')
		this.socket = socket
		socket.on('message', (datagram, sender) => this.received(datagram, sender))
		socket.on('error', (error) => this.failed(error))
		socket.bind(this.localPort, () => {
			this.startedAt = Date.now()
			this.setStatus('connecting', `waiting for ${this.host}:${this.port}`)
			this.probe()
			this.timer = setInterval(() => this.tick(), this.timing.tick)
		})
	}

	// Stops; the promise resolves once the socket is closed (its port free again).
	stop() {
		clearInterval(this.timer)
		this.timer = null

		const socket = this.socket
		this.socket = null
		if (!socket) return Promise.resolve()

		return new Promise((resolve) => {
			socket.once('close', resolve)

			// The service forgets this subscriber at once rather than at the lapse.
			if (this.status !== 'ok') return socket.close()
			const goodbye = osc.encodeMessage('/tarn/unsubscribe', [socket.address().port])
			socket.send(goodbye, this.port, this.host, () => socket.close())
		})
	}

	boundPort() {
		return this.socket ? this.socket.address().port : 0
	}

	// Sends messages: one as it is, several as bundles (each applied by the service at once, in order)
	// of at most the service's limit of messages in one datagram.
	send(messages) {
		if (!this.socket) return

		for (let first = 0; first < messages.length; first += MOST_MESSAGES_IN_A_DATAGRAM) {
			const part = messages.slice(first, first + MOST_MESSAGES_IN_A_DATAGRAM)
			const datagram = part.length === 1 ? osc.encodeMessage(part[0].address, part[0].args) : osc.encodeBundle(part)
			this.socket.send(datagram, this.port, this.host, (error) => {
				this.sendProblem = error ? error.message : null
			})
		}
	}

	received(datagram, sender) {
		if (sender.port !== this.port) return

		const messages = osc.decode(datagram)
		if (!messages) return

		this.lastHeard = Date.now()
		if (this.status !== 'ok') {
			this.setStatus('ok', null)
			this.subscribe()
			this.emit('contact')
		}

		for (const message of messages) this.emit('message', message)
	}

	subscribe() {
		this.lastRenew = Date.now()
		this.send([{ address: '/tarn/subscribe', args: [this.boundPort()] }])
	}

	probe() {
		this.lastProbe = Date.now()
		this.send([{ address: this.probePath, args: [] }])
	}

	tick() {
		const now = Date.now()

		if (now - this.lastProbe >= this.timing.probe) this.probe()
		if (this.status === 'ok' && now - this.lastRenew >= this.timing.renew) this.subscribe()

		const heard = Math.max(this.lastHeard, this.startedAt)
		if (this.status !== 'lost' && now - heard > this.timing.silence)
			this.setStatus(
				'lost',
				`no answer from ${this.host}:${this.port}` + (this.sendProblem ? ` (${this.sendProblem})` : ''),
			)
	}

	failed(error) {
		const text =
			error.code === 'EADDRINUSE' ? `local port ${this.localPort} is taken by another program` : String(error.message)
		this.stop()
		this.setStatus('error', text)
	}

	setStatus(status, text) {
		this.status = status
		this.emit('status', status, text)
	}
}

module.exports = { TarnLink, TIMING }
