const { InstanceBase, InstanceStatus, runEntrypoint } = require('@companion-module/base')
const { makeInstanceClass } = require('./instance')

runEntrypoint(makeInstanceClass(InstanceBase, InstanceStatus), [])
