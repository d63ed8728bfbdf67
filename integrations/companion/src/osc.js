// Open Sound Control 1.0 messages as the application's service speaks them: int32 (i), float32 (f)
// and string (s) arguments, bundles for several messages in one datagram.

function padded(bytes) {
	const out = Buffer.alloc(Math.ceil((bytes.length + 1) / 4) * 4)
	bytes.copy(out)
	return out
}

function stringBytes(text) {
	return padded(Buffer.from(String(text), 'utf8'))
}

function argumentBytes(value) {
	if (typeof value === 'string') return { tag: 's', bytes: stringBytes(value) }

	const bytes = Buffer.alloc(4)

	if (Number.isInteger(value)) {
		bytes.writeInt32BE(value)
		return { tag: 'i', bytes }
	}

	bytes.writeFloatBE(value)
	return { tag: 'f', bytes }
}

// One message: an address and its arguments (JavaScript integers go as int32, other numbers as
// float32, texts as strings). No arguments makes a query.
function encodeMessage(address, args = []) {
	const encoded = args.map(argumentBytes)
	const tags = ',' + encoded.map((a) => a.tag).join('')
	return Buffer.concat([stringBytes(address), stringBytes(tags), ...encoded.map((a) => a.bytes)])
}

// Several messages, applied by the service at once and in order.
function encodeBundle(messages) {
	const parts = [stringBytes('#bundle'), Buffer.from([0, 0, 0, 0, 0, 0, 0, 1])]

	for (const { address, args } of messages) {
		const message = encodeMessage(address, args)
		const size = Buffer.alloc(4)
		size.writeInt32BE(message.length)
		parts.push(size, message)
	}

	return Buffer.concat(parts)
}

class Reader {
	constructor(buffer, start = 0, end = buffer.length) {
		this.buffer = buffer
		this.offset = start
		this.end = end
	}

	need(count) {
		if (this.offset + count > this.end) throw new Error('truncated')
	}

	string() {
		const zero = this.buffer.indexOf(0, this.offset)
		if (zero < 0 || zero >= this.end) throw new Error('unterminated string')
		const text = this.buffer.toString('utf8', this.offset, zero)
		this.offset = Math.ceil((zero + 1) / 4) * 4
		if (this.offset > this.end) throw new Error('truncated')
		return text
	}

	int32() {
		this.need(4)
		const value = this.buffer.readInt32BE(this.offset)
		this.offset += 4
		return value
	}

	float32() {
		this.need(4)
		const value = this.buffer.readFloatBE(this.offset)
		this.offset += 4
		return value
	}
}

function decodeMessage(reader) {
	const address = reader.string()
	const tags = reader.offset < reader.end ? reader.string() : ','
	if (!tags.startsWith(',')) throw new Error('no type tags')

	const args = []
	for (const tag of tags.slice(1)) {
		if (tag === 'i') args.push(reader.int32())
		else if (tag === 'f') args.push(reader.float32())
		else if (tag === 's') args.push(reader.string())
		else if (tag === 'T' || tag === 'F') args.push(tag === 'T' ? 1 : 0)
		else throw new Error(`type ${tag} not supported`)
	}

	return { address, args }
}

function decodeInto(messages, buffer, start, end, depth) {
	const reader = new Reader(buffer, start, end)

	if (buffer.toString('latin1', start, Math.min(start + 8, end)) !== '#bundle\0') {
		messages.push(decodeMessage(reader))
		return
	}

	if (depth > 8) throw new Error('bundles nested too deep')

	reader.offset += 16 // "#bundle\0" and the time tag
	while (reader.offset < end) {
		const size = reader.int32()
		if (size < 0 || size % 4 !== 0) throw new Error('bad element size')
		reader.need(size)
		decodeInto(messages, buffer, reader.offset, reader.offset + size, depth + 1)
		reader.offset += size
	}
}

// The messages of a datagram (one, or those of a bundle, nested bundles included), or null when
// it is not well-formed OSC.
function decode(buffer) {
	try {
		const messages = []
		decodeInto(messages, buffer, 0, buffer.length, 0)
		return messages
	} catch {
		return null
	}
}

module.exports = { encodeMessage, encodeBundle, decode }
