const { TarnClient } = require('./client')
const { configFields, linkSettings } = require('./config')
const { actionDefinitions } = require('./actions')
const { feedbackDefinitions, feedbacksAffectedBy } = require('./feedbacks')
const { variableDefinitions, variableValues } = require('./variables')
const { presetDefinitions } = require('./presets')

// The dropdowns are redefined at most this often while device and channel names arrive.
const LABELS_DELAY_MS = 1000

const STATUS_OF_LINK = {
	connecting: 'Connecting',
	ok: 'Ok',
	lost: 'ConnectionFailure',
	error: 'ConnectionFailure',
}

// The module's instance class on a given base: Companion's InstanceBase in the module, a stand-in in
// tests. Everything it does goes through the host calls of that base.
function makeInstanceClass(InstanceBase, InstanceStatus) {
	return class TarnInstance extends InstanceBase {
		async init(config) {
			this.client = null
			this.labelsTimer = null
			this.setVariableDefinitions(variableDefinitions())
			this.connect(config)
		}

		async configUpdated(config) {
			await this.disconnect()
			this.connect(config)
		}

		async destroy() {
			await this.disconnect()
		}

		getConfigFields() {
			return configFields()
		}

		connect(config) {
			this.config = config
			const client = new TarnClient(linkSettings(config))
			this.client = client

			client.on('status', (status, text) => this.updateStatus(InstanceStatus[STATUS_OF_LINK[status]], text))
			client.on('changed', (keys) => {
				this.setVariableValues(variableValues(client.state, keys))
				const feedbacks = feedbacksAffectedBy(keys)
				if (feedbacks.length > 0) this.checkFeedbacks(...feedbacks)
			})
			client.on('labels', () => {
				if (!this.labelsTimer) this.labelsTimer = setTimeout(() => this.defineControls(), LABELS_DELAY_MS)
			})
			client.on('refused', (text) => this.log('warn', text))

			this.defineControls()
			this.setPresetDefinitions(presetDefinitions(this.label))
			this.updateStatus(InstanceStatus.Connecting)
			client.start()
		}

		// Resolves once the local port is free again (a new configuration may take the same one).
		async disconnect() {
			clearTimeout(this.labelsTimer)
			this.labelsTimer = null

			const client = this.client
			this.client = null
			if (!client) return

			client.removeAllListeners()
			await client.stop()
		}

		// Actions and feedbacks, with the dropdowns' texts as the names are known now.
		defineControls() {
			this.labelsTimer = null
			this.setActionDefinitions(actionDefinitions(this.client))
			this.setFeedbackDefinitions(feedbackDefinitions(this.client))
		}
	}
}

module.exports = { makeInstanceClass }
