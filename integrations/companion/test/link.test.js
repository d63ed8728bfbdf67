// The link's subscription against a stand-in service on loopback, with the timing shortened: the
// service drops a subscriber that does not renew within 60 s, so renewals must keep coming while it
// answers, carry the feedback port, and end with an unsubscribe.

const { test } = require('node:test')
const assert = require('node:assert/strict')
const dgram = require('node:dgram')
const osc = require('../src/osc')
const { TarnLink } = require('../src/link')
const { waitFor } = require('./support/rig')

test('subscribes at contact, renews while the service answers, unsubscribes at the end', async () => {
	const service = dgram.createSocket('udp4')
	const received = []
	service.on('message', (datagram, sender) => {
		for (const message of osc.decode(datagram)) {
			received.push(message)
			// A query is answered with a value, as the service does.
			if (message.args.length === 0) service.send(osc.encodeMessage(message.address, [1]), sender.port, sender.address)
		}
	})
	await new Promise((resolve) => service.bind(0, '127.0.0.1', resolve))

	const timing = { tick: 20, probe: 50, silence: 1000, renew: 150 }
	const link = new TarnLink({
		host: '127.0.0.1',
		port: service.address().port,
		probePath: '/tarn/rack/1/connected',
		timing,
	})
	link.start()
	try {
		const subscribes = () => received.filter((m) => m.address === '/tarn/subscribe')
		await waitFor('three subscriptions', () => subscribes().length >= 3)
		assert.equal(link.status, 'ok')
		for (const message of subscribes()) assert.deepEqual(message.args, [link.boundPort()])
	} finally {
		const port = link.boundPort()
		await link.stop()
		await waitFor('the unsubscribe', () =>
			received.some((m) => m.address === '/tarn/unsubscribe' && m.args[0] === port),
		)
		service.close()
	}
})
