// The module's logic (OSC client, state, actions, variable and feedback values) against tarn-ctl's OSC
// service and an emulated rack: the exact commands on the wire, changes made elsewhere arriving as
// values, and the status when the service goes and comes back.

const { describe, before, after, test } = require('node:test')
const assert = require('node:assert/strict')
const rig = require('./support/rig')
const { TarnClient } = require('../src/client')
const { messagesOf } = require('../src/actions')
const { valueOf, feedbacksAffectedBy } = require('../src/feedbacks')
const { variableValues } = require('../src/variables')
const { targetOptions } = require('../src/options')

const RACK = '127.0.97.11'
const SWEEP = '127.0.97.1'

describe('the module against the OSC service and an emulated rack', { skip: rig.missingPrograms() ?? false }, () => {
	let emulator, serve, client, port
	const refusals = []
	const changes = [] // every key passed on, with the values then

	before(async () => {
		// Indicator reports at the emulator's usual rate: the signal lamps move by themselves.
		emulator = new rig.Emulator([[RACK, 'Stage Left 01']], [])
		await emulator.ready()
		port = await rig.freeUdpPort()
		serve = await rig.startServe(port, SWEEP, [RACK])
		client = new TarnClient({ host: '127.0.0.1', port, localPort: 0 })
		client.on('refused', (text) => refusals.push(text))
		client.on('changed', (keys) => {
			for (const key of keys)
				changes.push({ key, value: variableValues(client.state, [key])[key], feedbacks: feedbacksAffectedBy([key]) })
		})
		client.start()
		await rig.waitFor(
			'every value of rack 1',
			() =>
				client.status === 'ok' &&
				client.state.rack(1, 'device') === 'Stage Left 01' &&
				client.state.unknownPaths(1).length === 0,
		)
	})

	after(async () => {
		await client?.stop()
		await serve?.stop()
		await emulator?.stop()
	})

	// Runs an action as a button press does (the messages it makes from the known state, sent).
	function press(actionId, rack, channel, options = {}) {
		client.send(messagesOf(actionId, { ...targetOptions(rack, channel), ...options }, client.state))
	}

	test('each action sends the exact command to the rack', async () => {
		const changed = {} // per channel (from 0), everything changed so far
		const channelCases = [
			// action, channel (1..8), options, what the channel's command then holds, the value then known
			['gain_set', 1, { db: 40 }, { mic: 20 }, ['gain', 40]],
			['gain_step', 1, { amount: 3 }, { mic: 23 }, ['gain', 43]],
			['gain_step', 1, { amount: -50 }, { mic: 0 }, ['gain', 20]],
			['gain_step', 2, { amount: 2.4 }, { line: 8 }, ['gain', -12]],
			['input', 4, { input: 'line' }, { input: 1, phantom: 0 }, ['input', 'line']],
			['input', 5, { input: 'di' }, { input: 2, front: 1 }, ['front', 1]],
			['phantom', 7, { mode: 'on' }, { phantom: 1 }, ['phantom', 1]],
			['phantom', 7, { mode: 'toggle' }, { phantom: 0 }, ['phantom', 0]],
			['pad', 3, { mode: 'toggle' }, { pad: 0 }, ['pad', 0]],
			['lowz', 7, { mode: 'on' }, { lowz: 1 }, ['lowz', 1]],
			['front', 7, { mode: 'on' }, { front: 1 }, ['front', 1]],
			['filter', 8, { mode: 'off' }, { filter: 0 }, ['filter', 0]],
			['filter', 8, { mode: 'toggle' }, { filter: 1 }, ['filter', 1]],
		]

		for (const [action, channel, options, command, [name, value]] of channelCases) {
			const c = channel - 1
			changed[c] = { ...changed[c], ...command }
			const expected = rig.settingsCommand(c, changed[c])
			press(action, 1, channel, options)
			await rig.waitFor(`${action} ${JSON.stringify(options)} on channel ${channel}: ${expected}`, () =>
				emulator.framesIn(RACK).includes(expected),
			)
			await rig.waitFor(
				`channel ${channel}'s ${name} known as ${value}`,
				() => client.state.channel(1, channel, name) === value,
			)
		}

		const rackCases = [
			// action, options, byte of the rack-wide command, its value
			['mono', { mode: 'on' }, 7, 1],
			['mono', { mode: 'toggle' }, 7, 0],
			['lock', { mode: 'on' }, 3, 1],
			['lock', { mode: 'off' }, 3, 0],
			['headphone', { step: 5 }, 10, 5],
		]

		for (const [action, options, byte, value] of rackCases) {
			const before = rig.rackWideCommands(emulator.framesIn(RACK)).length
			press(action, 1, 0, options)
			await rig.waitFor(`${action} ${JSON.stringify(options)}: byte ${byte} = ${value}`, () => {
				const commands = rig.rackWideCommands(emulator.framesIn(RACK))
				return commands.length > before && commands[commands.length - 1][byte] === value
			})
		}

		const last = rig.rackWideCommands(emulator.framesIn(RACK)).at(-1)
		assert.equal(last[11] + 256 * last[12], 8, "headphone step 5's routing word")
	})

	test('a refused set changes nothing and says why', async () => {
		press('input', 1, 5, { input: 'line' })
		await rig.waitFor('channel 5 on the line input', () => client.state.channel(1, 5, 'input') === 'line')
		const sent = emulator.framesIn(RACK).length
		const channel5 = () =>
			emulator
				.framesIn(RACK)
				.slice(sent)
				.filter((f) => f.startsWith('6304'))
				.map((f) => Buffer.from(f, 'hex'))

		press('phantom', 1, 5, { mode: 'on' })
		await rig.waitFor('the refusal', () => refusals.includes('/tarn/rack/1/ch/5/phantom: phantom needs the mic input'))
		press('pad', 1, 5, { mode: 'on' })
		await rig.waitFor('the pad after it', () => channel5().some((command) => command[8] === 1))
		assert.ok(!channel5().some((command) => command[9] === 1), 'phantom reached the rack')
		assert.equal(client.state.channel(1, 5, 'phantom'), 0)
	})

	test('a change made at the rack shows in the variables and feedbacks', async () => {
		const from = changes.length
		await rig.setElsewhere(SWEEP, RACK, 'ch6.phantom=0', 'ch6.gain=55')
		const passedOn = () => new Map(changes.slice(from).map((c) => [c.key, c]))
		await rig.waitFor('the new values passed on', () => {
			const seen = passedOn()
			return seen.get('r1_c6_phantom')?.value === 0 && seen.get('r1_c6_gain')?.value === 55
		})
		assert.ok(passedOn().get('r1_c6_phantom').feedbacks.includes('phantom_on'))
		assert.ok(passedOn().get('r1_c6_gain').feedbacks.includes('gain_text'))
		const target = targetOptions(1, 6)
		assert.equal(valueOf('phantom_on', target, client.state), false)
		assert.deepEqual(valueOf('gain_text', { ...target, with_name: false }, client.state), { text: '55 dB' })
	})

	test('names show in the texts and dropdowns', async () => {
		client.send([{ address: '/tarn/rack/1/ch/6/name', args: ['Kick In'] }])
		await rig.waitFor('the name known', () => client.state.channel(1, 6, 'name') === 'Kick In')
		const target = targetOptions(1, 6)
		assert.deepEqual(valueOf('gain_text', { ...target, with_name: true }, client.state), { text: 'Kick In\\n55 dB' })
		assert.equal(client.state.channelLabel(1, 6), '6: Kick In')
		assert.equal(client.state.rackLabel(1), '1: Stage Left 01')
	})

	test('the signal lamps follow the rack', async () => {
		const from = changes.length
		// Lamps of several channels go on and off by themselves: each change is passed on with the value
		// the signal feedback then shows.
		const lampChanges = await rig.waitFor('signal lamps going on and off', () => {
			const seen = changes.slice(from).filter((c) => c.key.endsWith('_signal'))
			return new Set(seen.map((c) => c.value)).size >= 2 && seen
		})
		for (const change of lampChanges) assert.ok(change.feedbacks.includes('signal'))
		const lamp = client.state.channel(1, 1, 'signal')
		assert.equal(valueOf('signal', { ...targetOptions(1, 1), level: 'any' }, client.state), lamp > 0)
		assert.equal(valueOf('signal', { ...targetOptions(1, 1), level: 'red' }, client.state), lamp === 2)
	})

	test('the status turns bad when the service goes, and good again when it returns', async () => {
		await serve.stop()
		await rig.waitFor('the status to turn bad', () => client.status === 'lost')
		await rig.waitFor('the link lamp dark', () => !valueOf('connected', targetOptions(1), client.state))

		// Changed while the service was away: read again once it is back.
		await rig.setElsewhere(SWEEP, RACK, 'ch2.pad=1')
		serve = await rig.startServe(port, SWEEP, [RACK])
		await rig.waitFor('the status to turn good', () => client.status === 'ok')
		await rig.waitFor('the link lamp lit', () => valueOf('connected', targetOptions(1), client.state))
		await rig.waitFor('the value changed meanwhile', () => client.state.channel(1, 2, 'pad') === 1)

		// Subscribed again: a change made now still arrives.
		await rig.setElsewhere(SWEEP, RACK, 'mono=1')
		await rig.waitFor('feedback after the return', () => client.state.rack(1, 'mono') === 1)
	})
})
