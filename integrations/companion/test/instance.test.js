// The module's instance class on a stand-in for Companion's host: its life cycle (init, a change of
// configuration, destroy) against tarn-ctl's OSC service and an emulated rack, seen only through the
// host calls it makes.

const { describe, before, after, test } = require('node:test')
const assert = require('node:assert/strict')
const dgram = require('node:dgram')
const { InstanceStatus } = require('@companion-module/base')
const rig = require('./support/rig')
const { makeInstanceClass } = require('../src/instance')

const RACK = '127.0.98.11'
const SWEEP = '127.0.98.1'

// Records what the instance tells the host.
class StandInHost {
	constructor() {
		this.label = 'tarn'
		this.statuses = []
		this.variables = {}
		this.checked = []
		this.logged = []
	}

	setVariableDefinitions(definitions) {
		this.variableDefinitions = definitions
	}
	setVariableValues(values) {
		Object.assign(this.variables, values)
	}
	checkFeedbacks(...ids) {
		this.checked.push(...ids)
	}
	updateStatus(status, text) {
		this.statuses.push({ status, text })
	}
	setActionDefinitions(definitions) {
		this.actions = definitions
	}
	setFeedbackDefinitions(definitions) {
		this.feedbacks = definitions
	}
	setPresetDefinitions(definitions) {
		this.presets = definitions
	}
	log(level, text) {
		this.logged.push({ level, text })
	}

	lastStatus() {
		return this.statuses.at(-1)?.status
	}
}

const TarnInstance = makeInstanceClass(StandInHost, InstanceStatus)

function portIsFree(port) {
	return new Promise((resolve) => {
		const socket = dgram.createSocket('udp4')
		socket.once('error', () => resolve(false))
		socket.bind(port, () => socket.close(() => resolve(true)))
	})
}

describe('the instance class on a stand-in host', { skip: rig.missingPrograms() ?? false }, () => {
	let emulator, serve, port, localPort

	before(async () => {
		emulator = new rig.Emulator([[RACK, 'Stage Right 02']])
		await emulator.ready()
		port = await rig.freeUdpPort()
		localPort = await rig.freeUdpPort()
		serve = await rig.startServe(port, SWEEP, [RACK])
	})

	after(async () => {
		await serve?.stop()
		await emulator?.stop()
	})

	test('init, a change of configuration, destroy', async () => {
		const instance = new TarnInstance()
		const config = { host: '127.0.0.1', port, localPort }

		await instance.init(config, true)
		assert.equal(instance.getConfigFields().filter((f) => ['host', 'port', 'localPort'].includes(f.id)).length, 3)
		assert.ok(instance.variableDefinitions.some((v) => v.variableId === 'r1_c3_gain'))
		assert.equal(Object.keys(instance.presets).length, 8 * 33)
		await rig.waitFor(
			'status ok and the rack in the variables',
			() =>
				instance.lastStatus() === InstanceStatus.Ok &&
				instance.variables.r1_connected === 1 &&
				instance.variables.r1_device === 'Stage Right 02' &&
				instance.variables.r1_c3_gain !== undefined,
		)
		await rig.waitFor(
			'the dropdowns with the device name',
			() => instance.actions.gain_set.options[0].choices[0].label === '1: Stage Right 02',
		)

		// A press through the action's definition: the command goes out, its feedback is checked and lit.
		const options = { rack: 1, channel_r1: 1, mode: 'on' } // channel 1 starts on the mic input, phantom off
		instance.checked.length = 0
		await instance.actions.phantom.callback({ options })
		await rig.waitFor('phantom on the wire', () =>
			emulator.framesIn(RACK).includes(rig.settingsCommand(0, { phantom: 1 })),
		)
		await rig.waitFor('the phantom feedback checked', () => instance.checked.includes('phantom_on'))
		assert.equal(instance.feedbacks.phantom_on.callback({ options }), true)
		assert.equal(instance.variables.r1_c1_phantom, 1)

		// Another port where nothing answers, keeping the local port: the old socket has let it go.
		const elsewhere = await rig.freeUdpPort()
		await instance.configUpdated({ ...config, port: elsewhere })
		await rig.waitFor('status bad', () => instance.lastStatus() === InstanceStatus.ConnectionFailure)
		assert.match(instance.statuses.at(-1).text, new RegExp(`no answer from 127.0.0.1:${elsewhere}`))

		await instance.configUpdated(config)
		await rig.waitFor('status ok again', () => instance.lastStatus() === InstanceStatus.Ok)

		await instance.destroy()
		assert.ok(await portIsFree(localPort), 'the local port is free after destroy')
		// Nothing of the instance keeps running: the test's process ends (the runner waits for it).
	})

	test('a local port taken elsewhere says so in the status', async () => {
		const holder = dgram.createSocket('udp4')
		await new Promise((resolve) => holder.bind(0, resolve))
		const instance = new TarnInstance()
		await instance.init({ host: '127.0.0.1', port, localPort: holder.address().port }, true)
		await rig.waitFor('status bad', () => instance.lastStatus() === InstanceStatus.ConnectionFailure)
		assert.match(instance.statuses.at(-1).text, /taken/)
		await instance.destroy()
		holder.close()
	})
})
