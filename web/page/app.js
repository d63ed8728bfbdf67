'use strict';
// The browser remote: shows the racks as the server reports them and sends edits over one WebSocket.
// Values arrive as {"type":"values","values":{"R/KEY":value}}; an edit goes out as
// {"rack":R,"key":KEY,"value":V}. The page never shows a value it has not been told.
(() => {
  const holdMs = 600;          // phantom power on: press and hold this long
  const silentMs = 3000;       // the server says "alive" every second: silence this long is a lost link
  const channels = 8;
  const headphoneSteps = 15;

  const state = new Map();     // "R/KEY" -> value
  window.tarnState = state;
  let rack = 1;
  let socket = null;
  let lastHeard = 0;
  let retryMs = 500;
  let canEdit = false;

  const $ = (selector, root = document) => root.querySelector(selector);
  const body = document.body;
  const strips = [];

  // ---- building the page ------------------------------------------------------------------------
  const template = $('#strip');
  for (let c = 1; c <= channels; ++c) {
    const strip = template.content.firstElementChild.cloneNode(true);
    strip.id = 'ch' + c;
    strip.dataset.channel = c;
    $('.number', strip).textContent = c;
    $('#strips').appendChild(strip);
    strips.push(strip);
  }
  const headphone = $('select[data-key="headphone"]');
  for (let s = 0; s < headphoneSteps; ++s) headphone.add(new Option(String(s + 1), String(s)));

  // ---- the link -------------------------------------------------------------------------------------
  function setLink(text, mode) {
    body.dataset.link = mode;
    $('#link').textContent = text;
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + '/ws');
    lastHeard = Date.now();
    socket.onopen = () => { retryMs = 500; };
    socket.onmessage = (event) => { lastHeard = Date.now(); receive(JSON.parse(event.data)); };
    socket.onclose = () => {
      socket = null;
      setLink('Connection lost – reconnecting…', 'down');
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 4000);
    };
  }

  setInterval(() => {
    if (socket && socket.readyState === WebSocket.OPEN && Date.now() - lastHeard > silentMs) {
      setLink('Connection lost – reconnecting…', 'down');
      socket.close();
    }
  }, 500);

  function receive(message) {
    if (message.type === 'hello') {
      canEdit = message.access === 'control';
      body.classList.toggle('view-only', !canEdit);
      for (const input of document.querySelectorAll('input')) input.readOnly = !canEdit;
      setLink('', 'up');
    } else if (message.type === 'values') {
      for (const [key, value] of Object.entries(message.values)) state.set(key, value);
      show();
      document.dispatchEvent(new Event('tarn-values'));   // for scripts that watch the page
    } else if (message.type === 'error') {
      note(message.error);
    }
  }

  function send(key, value) {
    if (!canEdit || !socket || socket.readyState !== WebSocket.OPEN) return;
    socket.send(JSON.stringify({ rack, key, value }));
  }

  let noteTimer = 0;
  function note(text) {
    const box = $('#message');
    box.textContent = text;
    box.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => { box.hidden = true; }, 4000);
  }

  // ---- showing ----------------------------------------------------------------------------------------
  const value = (key) => state.get(rack + '/' + key);

  function showRacks() {
    const nav = $('#racks');
    const present = [];
    for (let r = 1; r <= 8; ++r) if (state.get(r + '/present')) present.push(r);
    if (present.length && !present.includes(rack)) rack = present[0];
    const wanted = present.join(',');
    if (nav.dataset.racks !== wanted) {
      nav.dataset.racks = wanted;
      nav.replaceChildren(...present.map((r) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.dataset.rack = r;
        b.innerHTML = '<span class="lamp"></span><span></span>';
        b.lastChild.textContent = 'Rack ' + r;
        b.onclick = () => { rack = r; show(); };
        return b;
      }));
    }
    for (const b of nav.children) {
      const r = Number(b.dataset.rack);
      b.setAttribute('aria-selected', r === rack ? 'true' : 'false');
      b.firstChild.classList.toggle('link-on', state.get(r + '/connected') === 1);
    }
  }

  function showSwitch(element, on) { element.classList.toggle('on', on === 1); element.setAttribute('aria-pressed', on === 1 ? 'true' : 'false'); }

  function showText(input, text) {
    if (document.activeElement !== input && input.value !== (text ?? '')) input.value = text ?? '';
  }

  function show() {
    showRacks();
    const connected = value('connected') === 1;
    $('#device').textContent = (value('device') || 'Rack ' + rack) + (connected ? '' : ' – not connected');
    for (const b of document.querySelectorAll('#rack .switch')) showSwitch(b, value(b.dataset.key));
    if (document.activeElement !== headphone) headphone.value = String(value('headphone') ?? 0);
    for (const strip of strips) {
      const c = strip.dataset.channel;
      const v = (name) => value('ch' + c + '.' + name);
      const gain = v('gain');
      $('.drag .value', strip).textContent = gain === undefined ? '–' : gain;
      const input = v('input');
      const range = ranges[input] || ranges.mic;
      $('.drag .bar', strip).style.width = gain === undefined ? '0' : (100 * (gain - range[0]) / (range[1] - range[0])) + '%';
      for (const b of strip.querySelectorAll('.choice')) showSwitch(b, b.dataset.value === input ? 1 : 0);
      for (const b of strip.querySelectorAll('.switch')) showSwitch(b, v(b.dataset.key));
      const signal = $('.signal', strip);
      signal.classList.toggle('s1', v('signal') === 1);
      signal.classList.toggle('s2', v('signal') === 2);
      showText($('.name', strip), v('name'));
      showText($('.notes', strip), v('notes'));
    }
  }

  // Gain ranges in dB per input, as the rack's front panel has them.
  const ranges = { mic: [20, 70], line: [-20, 20], di: [30, 60] };

  // ---- editing --------------------------------------------------------------------------------------
  const channelOf = (element) => element.closest('.strip').dataset.channel;

  document.addEventListener('click', (event) => {
    const b = event.target.closest('button');
    if (!b || b.closest('#racks')) return;
    const strip = b.closest('.strip');
    const prefix = strip ? 'ch' + strip.dataset.channel + '.' : '';
    if (b.classList.contains('step')) {
      const gain = value(prefix + 'gain');
      if (gain !== undefined) send(prefix + 'gain', gain + Number(b.dataset.step));
    } else if (b.classList.contains('choice')) {
      send(prefix + b.dataset.key, b.dataset.value);
    } else if (b.classList.contains('phantom')) {
      // Off is one tap; on only by holding (below). The click that ends a hold is no tap.
      if (b.dataset.held) delete b.dataset.held;
      else if (value(prefix + 'phantom') === 1) send(prefix + 'phantom', 0);
    } else if (b.classList.contains('switch')) {
      send(prefix + b.dataset.key, value(prefix + b.dataset.key) === 1 ? 0 : 1);
    }
  });

  headphone.addEventListener('change', () => send('headphone', Number(headphone.value)));

  // Phantom power on: a press held for holdMs, with the bar filling meanwhile; letting go earlier,
  // or sliding off, sends nothing.
  document.documentElement.style.setProperty('--hold-ms', holdMs + 'ms');
  for (const b of document.querySelectorAll('.phantom')) {
    let timer = 0;
    const cancel = () => { clearTimeout(timer); timer = 0; b.classList.remove('holding'); };
    b.addEventListener('pointerdown', (event) => {
      const key = 'ch' + channelOf(b) + '.phantom';
      if (!canEdit || value(key) === 1) return;
      event.preventDefault();
      b.classList.add('holding');
      delete b.dataset.held;
      timer = setTimeout(() => { cancel(); b.dataset.held = '1'; send(key, 1); }, holdMs);
    });
    for (const type of ['pointerup', 'pointerleave', 'pointercancel']) b.addEventListener(type, cancel);
    b.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Gain drag: one dB per 12 px sideways (or up), sent as it moves.
  for (const drag of document.querySelectorAll('.drag')) {
    let start = null;
    drag.addEventListener('pointerdown', (event) => {
      const key = 'ch' + channelOf(drag) + '.gain';
      if (!canEdit || value(key) === undefined) return;
      start = { x: event.clientX, y: event.clientY, gain: value(key), sent: value(key), key };
      drag.setPointerCapture(event.pointerId);
      drag.classList.add('dragging');
    });
    drag.addEventListener('pointermove', (event) => {
      if (!start) return;
      const steps = Math.round(((event.clientX - start.x) - (event.clientY - start.y)) / 12);
      const wanted = start.gain + steps;
      if (wanted !== start.sent) { start.sent = wanted; send(start.key, wanted); }
    });
    const end = () => { start = null; drag.classList.remove('dragging'); };
    drag.addEventListener('pointerup', end);
    drag.addEventListener('pointercancel', end);
    drag.addEventListener('keydown', (event) => {
      const key = 'ch' + channelOf(drag) + '.gain';
      const delta = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1 }[event.key];
      if (delta && value(key) !== undefined) { event.preventDefault(); send(key, value(key) + delta); }
    });
  }

  // Names and notes go out when typing ends (Enter or leaving the field).
  for (const input of document.querySelectorAll('input.name, input.notes')) {
    const commit = () => {
      const key = 'ch' + channelOf(input) + '.' + input.dataset.key;
      if (input.value !== (value(key) ?? '')) send(key, input.value);
    };
    input.addEventListener('change', commit);
    input.addEventListener('keydown', (event) => { if (event.key === 'Enter') { commit(); input.blur(); } });
  }

  connect();
})();
