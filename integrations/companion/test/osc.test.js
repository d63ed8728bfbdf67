// The OSC reader takes whatever arrives on the feedback port: what the service sends, and anything
// else, which must not stop the module.

const { test } = require('node:test')
const assert = require('node:assert/strict')
const osc = require('../src/osc')

test('messages and bundles read back as written', () => {
	const messages = [
		{ address: '/tarn/rack/1/ch/3/gain', args: [-12] },
		{ address: '/tarn/rack/1/ch/3/name', args: ['Kick In ünd'] },
		{ address: '/tarn/rack/1/ch/3/gain', args: [40.5] },
		{ address: '/tarn/rack/1/device', args: [] },
	]
	for (const message of messages)
		assert.deepEqual(osc.decode(osc.encodeMessage(message.address, message.args)), [message])
	assert.deepEqual(osc.decode(osc.encodeBundle(messages)), messages)
})

test('what is not well-formed OSC reads as nothing', () => {
	const good = osc.encodeMessage('/tarn/rack/1/ch/3/gain', [40])
	const bundle = osc.encodeBundle([{ address: '/a', args: [1] }])
	const oversized = Buffer.from(bundle)
	oversized.writeInt32BE(0x7ffffff0, 16)
	const cases = [
		['empty', Buffer.alloc(0)],
		['no terminating zero', Buffer.from('/tarn/rack')],
		['cut in the argument', good.subarray(0, good.length - 2)],
		['a type the service never sends (blob)', Buffer.from('/a\0\0,b\0\0\0\0\0\0')],
		['type tags without comma', Buffer.concat([Buffer.from('/a\0\0i\0\0\0'), Buffer.alloc(4)])],
		['bundle element larger than the bundle', oversized],
		['bundle element of odd size', Buffer.concat([bundle.subarray(0, 16), Buffer.from([0, 0, 0, 3, 1, 2, 3])])],
	]
	for (const [what, datagram] of cases) assert.equal(osc.decode(datagram), null, what)
})
