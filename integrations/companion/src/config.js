const { Regex } = require('@companion-module/base')

const DEFAULTS = { host: '127.0.0.1', port: 9000, localPort: 9001 }

function configFields() {
	return [
		{
			type: 'static-text',
			id: 'info',
			width: 12,
			label: 'Tarn 2260 ZAR remote control',
			value:
				'Start the application with OSC on (--osc, or "OSC at start" in its Setup dialog), or tarn-ctl serve --osc, and give its address here.',
		},
		{ type: 'textinput', id: 'host', label: 'Address', width: 6, default: DEFAULTS.host, regex: Regex.HOSTNAME },
		{ type: 'number', id: 'port', label: 'OSC port', width: 3, default: DEFAULTS.port, min: 1, max: 65535 },
		{
			type: 'number',
			id: 'localPort',
			label: 'Local port for feedback (0: any free port)',
			width: 3,
			default: DEFAULTS.localPort,
			min: 0,
			max: 65535,
		},
	]
}

// The link settings from a configuration, with the defaults for what is missing.
function linkSettings(config = {}) {
	return {
		host: String(config.host || DEFAULTS.host).trim(),
		port: Number(config.port) || DEFAULTS.port,
		localPort: Number(config.localPort) || 0,
	}
}

module.exports = { configFields, linkSettings }
