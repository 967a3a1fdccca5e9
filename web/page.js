// The page around the reader: it loads the issue, starts the WebAssembly
// program and is its host: the canvas, the keyboard and mouse, Web Audio,
// the console panel, and the files the program writes, offered as downloads.
// Settings come from the address: ZELTO_* as in the environment natively,
// and the command line from ?args=.
'use strict';

(function () {
  const kDirectory = '/issue';
  const kDataFile = 'zelto#3.dat';
  const kDemoIssue = 'zelto3.dat';
  const kSettingsFile = /^zelto#3\.cfg$/i;
  const kSettingsStorage = 'zelto.settings';
  // How long a written file must stay before it is offered: the reader
  // extracts pictures and music for a moment, and a picture waits through a
  // fade before it is read and deleted. A file read back after its writing
  // (the settings after the setup) is offered once it has stayed longer.
  const kSettleMs = 1500;
  const kSettleReadMs = 5000;
  // Sound is fed this far ahead of what the browser plays.
  const kAudioLeadSeconds = 0.15;

  // KeyboardEvent.code names USB keyboard usages; the program's one key
  // table knows the keys by their usage.
  const kUsbUsage = (() => {
    const table = {
      Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
      BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55,
      Slash: 56, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
      ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadEnter: 88, ControlLeft: 224, ShiftLeft: 225,
      AltLeft: 226, ShiftRight: 229,
    };
    for (let i = 0; i < 26; ++i) table['Key' + String.fromCharCode(65 + i)] = 4 + i;
    for (let i = 1; i <= 9; ++i) table['Digit' + i] = 29 + i;
    table.Digit0 = 39;
    for (let i = 1; i <= 12; ++i) table['F' + i] = 57 + i;
    return table;
  })();

  // The web host decodes these numbers (src/platform/hosts/web/web_events.h);
  // a native test holds the two tables equal.
  const WebEvent = { KeyDown: 1, KeyUp: 2, Text: 3, PointerMove: 4, Button: 5, StageResized: 6, Screenshot: 7 };

  const query = new URLSearchParams(location.search);
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const consolePanel = document.getElementById('console');
  const filesPanel = document.getElementById('files');
  const statusLine = document.getElementById('status');
  const textLayer = document.getElementById('text-layer');
  const textHeading = document.getElementById('text-heading');
  const textLines = document.getElementById('text-lines');
  const showTextButton = document.getElementById('show-text');

  // --- settings -----------------------------------------------------------

  function Environment() {
    const env = {};
    for (const [name, value] of query) if (name.startsWith('ZELTO_')) env[name] = value;
    return env;
  }

  function Arguments() {
    const args = [];
    for (const value of query.getAll('args')) for (const word of value.split(' ')) if (word) args.push(word);
    return args;
  }

  // ZELTO_WINDOW_SCALE gives the stage a fixed size of N x 640x480, as it
  // gives the window.
  function SizeStage() {
    const scale = Number(query.get('ZELTO_WINDOW_SCALE'));
    if (Number.isInteger(scale) && scale >= 1 && scale <= 8) {
      stage.style.width = 640 * scale + 'px';
      stage.style.height = 480 * scale + 'px';
      stage.classList.add('fixed');
    }
  }

  // --- the console panel ---------------------------------------------------

  // The VGA's sixteen text colours, by ANSI number (bright ones from 8).
  const kAnsiColours = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa', '#aaaaaa',
    '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff'];

  class ConsolePanel {
    constructor(element) {
      this.element = element;
      this.decoder = new TextDecoder();
      this.pending = '';
      this.Reset();
    }
    Reset() {
      this.ink = null;
      this.paper = null;
      this.blink = false;
    }
    Clear() {
      this.element.textContent = '';
      this.span = null;
    }
    // Bytes of standard output or error, UTF-8 with ANSI colour sequences.
    Write(byte) {
      if (byte === null) return;
      this.pending += this.decoder.decode(new Uint8Array([byte]), { stream: true });
      if (this.pending.startsWith('\x1b')) {
        const match = /^\x1b\[([0-9;]*)([A-Za-z])/.exec(this.pending);
        if (!match) {
          if (this.pending.length > 16) this.pending = '';
          return;
        }
        this.pending = '';
        this.Sequence(match[1], match[2]);
        return;
      }
      // Lines end in CR LF, as on DOS; the panel needs only the LF.
      const text = this.pending.replace(/\r/g, '');
      this.pending = '';
      if (text) this.Append(text);
    }
    Sequence(parameters, command) {
      if (command === 'J') {
        this.Clear();
        return;
      }
      if (command !== 'm') return;
      for (const part of parameters.split(';')) {
        const n = Number(part || 0);
        if (n === 0) this.Reset();
        else if (n === 5) this.blink = true;
        else if (n >= 30 && n <= 37) this.ink = n - 30;
        else if (n >= 90 && n <= 97) this.ink = n - 90 + 8;
        else if (n >= 40 && n <= 47) this.paper = n - 40;
      }
      this.span = null;
    }
    Append(text) {
      if (!this.span) {
        this.span = document.createElement('span');
        if (this.ink !== null) this.span.style.color = kAnsiColours[this.ink];
        if (this.paper !== null) this.span.style.backgroundColor = kAnsiColours[this.paper];
        if (this.blink) this.span.className = 'blink';
        this.element.appendChild(this.span);
      }
      this.span.textContent += text;
      this.element.scrollTop = this.element.scrollHeight;
    }
    Line(text, className) {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = text + '\n';
      this.element.appendChild(span);
      this.span = null;
    }
  }
  const consoleOutput = new ConsolePanel(consolePanel);

  // --- files --------------------------------------------------------------

  // Files the program wrote in its directory, offered for download once
  // they have settled.
  class WrittenFiles {
    constructor() {
      this.pending = new Map();  // name -> { closedAt, readBack }
      this.offered = new Map();  // name -> object URL
      this.timer = null;
    }
    // A look every quarter second while a file is waiting to settle, and
    // none otherwise: an idle page runs no timer.
    Schedule() {
      if (this.stopped || this.timer !== null || this.pending.size === 0) return;
      this.timer = setTimeout(() => {
        this.timer = null;
        this.Settle(false);
        this.Schedule();
      }, 250);
    }
    Watch(FS) {
      this.FS = FS;
      const files = this;
      const inDirectory = (path) => path && path.startsWith(kDirectory + '/') ? path.slice(kDirectory.length + 1) : null;
      const close = FS.close;
      FS.close = function (stream) {
        const name = inDirectory(stream.path);
        const wrote = (stream.flags & 3) !== 0;
        const result = close.apply(this, arguments);
        if (name && wrote) {
          files.pending.set(name, { closedAt: performance.now(), readBack: false });
          files.Schedule();
        }
        return result;
      };
      const open = FS.open;
      FS.open = function (path, flags) {
        const stream = open.apply(this, arguments);
        const name = inDirectory(stream.path);
        const entry = name && files.pending.get(name);
        if (entry && (stream.flags & 3) === 0) entry.readBack = true;
        return stream;
      };
      const unlink = FS.unlink;
      FS.unlink = function (path) {
        const result = unlink.apply(this, arguments);
        const text = String(path);
        const name = inDirectory(text.startsWith('/') ? text : FS.cwd() + '/' + text);
        if (name) files.Withdraw(name);
        return result;
      };
    }
    // At the end of the run everything still there is offered.
    Settle(all) {
      const now = performance.now();
      for (const [name, entry] of this.pending) {
        const age = now - entry.closedAt;
        if (!all && age < (entry.readBack ? kSettleReadMs : kSettleMs)) continue;
        this.pending.delete(name);
        let bytes;
        try {
          bytes = this.FS.readFile(kDirectory + '/' + name);
        } catch (e) {
          continue;  // gone meanwhile
        }
        this.Offer(name, bytes);
      }
    }
    Offer(name, bytes) {
      if (kSettingsFile.test(name)) KeepSettings(bytes);
      const old = this.offered.get(name);
      if (old) URL.revokeObjectURL(old.url);
      const url = URL.createObjectURL(new Blob([bytes]));
      let link = old ? old.link : null;
      if (!link) {
        const item = document.createElement('li');
        link = document.createElement('a');
        item.appendChild(link);
        filesPanel.appendChild(item);
      }
      link.href = url;
      link.download = name;
      link.textContent = name + ' (' + bytes.length + ' bytes)';
      link.dataset.name = name;
      this.offered.set(name, { url, link });
    }
    // A file the program deletes is no longer its to offer.
    Withdraw(name) {
      this.pending.delete(name);
      const old = this.offered.get(name);
      if (!old) return;
      URL.revokeObjectURL(old.url);
      old.link.parentNode.remove();
      this.offered.delete(name);
    }
    Stop() {
      this.stopped = true;
      clearTimeout(this.timer);
      this.timer = null;
    }
    // A new run's files are the only ones offered: the links of the run
    // before go.
    Forget() {
      this.Stop();
      for (const name of [...this.offered.keys()]) this.Withdraw(name);
      this.pending.clear();
    }
  }

  function KeepSettings(bytes) {
    try {
      localStorage.setItem(kSettingsStorage, btoa(String.fromCharCode.apply(null, bytes)));
    } catch (e) {
      // Storage may be off; the settings then last for this visit.
    }
  }

  function KeptSettings() {
    try {
      const kept = localStorage.getItem(kSettingsStorage);
      if (kept) return Uint8Array.from(atob(kept), (c) => c.charCodeAt(0));
    } catch (e) {
      // nothing kept
    }
    return null;
  }

  // --- audio --------------------------------------------------------------

  // The volume and mute control: one gain at the end of every audio
  // context's path, kept in the browser's storage for the next visit.
  // data-volume is the gain applied (0 while muted).
  const kVolumeStorage = 'zelto.volume';
  const Volume = {
    level: 1,
    muted: false,
    outputs: new Set(),
    slider: document.getElementById('volume'),
    muteButton: document.getElementById('mute'),
    Load() {
      try {
        const kept = JSON.parse(localStorage.getItem(kVolumeStorage) || 'null');
        if (kept && typeof kept.level === 'number') this.level = Math.min(1, Math.max(0, kept.level));
        if (kept) this.muted = kept.muted === true;
      } catch (e) {
        // nothing kept
      }
      this.slider.addEventListener('input', () => this.Set(Number(this.slider.value) / 100, false));
      this.muteButton.addEventListener('click', () => this.Set(this.level, !this.muted));
      this.Show();
    },
    Set(level, muted) {
      this.level = level;
      this.muted = muted;
      try {
        localStorage.setItem(kVolumeStorage, JSON.stringify({ level, muted }));
      } catch (e) {
        // Storage may be off; the setting then lasts for this visit.
      }
      this.Show();
    },
    Gain() {
      return this.muted ? 0 : this.level;
    },
    Show() {
      this.slider.value = String(Math.round(this.level * 100));
      this.muteButton.setAttribute('aria-pressed', String(this.muted));
      this.muteButton.textContent = this.muted ? 'Unmute' : 'Mute';
      document.body.dataset.volume = String(this.Gain());
      for (const gain of this.outputs) {
        if (gain.context.state === 'closed') this.outputs.delete(gain);
        else gain.gain.value = this.Gain();
      }
    },
    // Where a context's sound goes: through the control to the speakers.
    Output(context) {
      const gain = context.createGain();
      gain.gain.value = this.Gain();
      gain.connect(context.destination);
      this.outputs.add(gain);
      return gain;
    },
  };
  Volume.Load();

  // Browsers start audio only after a gesture: every context made before
  // one waits for it.
  const audioContexts = new Set();
  function ResumeAudio() {
    for (const audio of audioContexts) if (audio.state === 'suspended') audio.resume();
  }
  // A finger's pointerdown is no gesture in Chromium; its pointerup and
  // touchend are.
  for (const type of ['pointerdown', 'pointerup', 'touchend', 'keydown']) document.addEventListener(type, ResumeAudio, true);

  // Whether the music's context plays (running) or waits for a gesture
  // (suspended), in data-audio-state.
  function ReportAudioState(audio) {
    const report = () => { document.body.dataset.audioState = audio.state; };
    audio.addEventListener('statechange', report);
    report();
  }

  // The music as a queue of buffers, each started on the context's clock
  // at the frame where the one before it ends: the browser's own audio
  // thread plays them, with no script of the page's running there and no
  // message coming back. What has been played is what the clock has passed.
  class MusicOutput {
    constructor(rate, channels) {
      // What the outputs before this one played, for the page's count.
      this.played = Number(document.body.dataset.audioFrames || 0);
      this.rate = rate;
      this.channels = channels;
      this.sent = 0;  // frames queued so far
      this.endFrame = 0;  // the context's frame at which the queue ends
      this.shownPlayed = 0;
      try {
        this.context = new AudioContext({ sampleRate: rate });
      } catch (e) {
        this.context = null;
        return;
      }
      audioContexts.add(this.context);
      ReportAudioState(this.context);
      // Every buffer plays into this node, the music's one way out.
      this.node = this.context.createGain();
      this.node.connect(Volume.Output(this.context));
    }
    get ok() {
      return this.context !== null;
    }
    Now() {
      return Math.round(this.context.currentTime * this.rate);
    }
    Queued() {
      return Math.max(0, this.endFrame - this.Now());
    }
    Wanted() {
      if (!this.context) return 0;
      this.ShowPlayed();
      return Math.max(0, Math.round(kAudioLeadSeconds * this.rate) - this.Queued());
    }
    // The frames played so far in data-audio-frames, a few times a second.
    ShowPlayed() {
      const played = this.played + this.sent - this.Queued();
      if (played === this.shownPlayed || Math.abs(played - this.shownPlayed) < this.rate / 4 && this.shownPlayed > 0) return;
      this.shownPlayed = played;
      document.body.dataset.audioFrames = played;
    }
    // Interleaved samples, queued after what is queued (or from now, if the
    // queue ran dry).
    Push(samples) {
      if (!this.context) return;
      const frames = samples.length / this.channels;
      const buffer = this.context.createBuffer(this.channels, frames, this.rate);
      if (this.channels === 1) {
        buffer.copyToChannel(samples, 0);
      } else {
        const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
        for (let i = 0, j = 0; i < frames; ++i, j += 2) {
          left[i] = samples[j];
          right[i] = samples[j + 1];
        }
      }
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      source.connect(this.node);
      this.endFrame = Math.max(this.endFrame, this.Now());
      source.start(this.endFrame / this.rate);
      this.endFrame += frames;
      this.sent += frames;
    }
    Close() {
      if (!this.context) return;
      audioContexts.delete(this.context);
      this.context.close();
      this.context = null;
    }
  }

  // The PC speaker: a square wave while a tone sounds. The page keeps its
  // last few changes in data-speaker: the hertz of each tone started, 0
  // for each one the browser has stopped.
  function NoteSpeaker(hertz) {
    const changes = (document.body.dataset.speaker || '').split(' ').filter(Boolean);
    changes.push(String(hertz));
    document.body.dataset.speaker = changes.slice(-8).join(' ');
  }

  class Speaker {
    Tone(hertz) {
      if (this.oscillator) {
        this.oscillator.stop();
        this.oscillator.disconnect();
        this.oscillator = null;
      }
      if (hertz === 0 || typeof AudioContext === 'undefined') return;
      if (!this.context) {
        this.context = new AudioContext();
        audioContexts.add(this.context);
        this.gain = this.context.createGain();
        this.gain.gain.value = 0.08;
        this.gain.connect(Volume.Output(this.context));
      }
      this.oscillator = this.context.createOscillator();
      this.oscillator.type = 'square';
      this.oscillator.frequency.value = hertz;
      this.oscillator.connect(this.gain);
      this.oscillator.onended = () => NoteSpeaker(0);
      this.oscillator.start();
      NoteSpeaker(this.oscillator.frequency.value);
    }
  }

  // --- the text layer -----------------------------------------------------

  // What the screen shows as text, as the program tells it: the place the
  // reader is at (kept in data-place), a heading and the lines. Laid over
  // the picture where the picture is, in letters about a text row high.
  const TextLayer = {
    Show(place, heading, lines) {
      textHeading.textContent = heading;
      textLines.textContent = lines.replace(/\n$/, '');
      document.body.dataset.place = place;
    },
    Clear() {
      this.Show('', '', '');
      delete document.body.dataset.place;
    },
    Place(left, top, width, height) {
      textLayer.style.setProperty('--x', left + 'px');
      textLayer.style.setProperty('--y', top + 'px');
      textLayer.style.setProperty('--w', width + 'px');
      textLayer.style.setProperty('--h', height + 'px');
      textLayer.style.setProperty('--font', Math.max(4, height / 27).toFixed(2) + 'px');
    },
    // The button shows the text as a panel over the stage, and hides it
    // again.
    Toggle() {
      const shown = textLayer.classList.toggle('shown');
      showTextButton.setAttribute('aria-pressed', String(shown));
      showTextButton.textContent = shown ? 'Hide the text' : 'Show the text';
    },
    // Input on the shown panel is the reader's of the text, not the program's.
    Holds(target) {
      return textLayer.classList.contains('shown') && textLayer.contains(target);
    },
  };
  showTextButton.addEventListener('click', () => TextLayer.Toggle());

  // --- links: the address follows the reader ---------------------------------

  // The address names the place the reader is at (#corners/c--/2, as
  // data-place names it; no fragment at the main menu). Each screen the
  // reader goes to adds an entry to the browser's history and a page
  // turned replaces it, so Back goes back one screen.
  // An address opened, or Back and Forward, ask the program for the way to
  // the place (src/app/place_ways.cpp), which it plays fast and then hands
  // over; only where it ends is shown.
  const Links = {
    shown: null,     // the place the program shows, null before it says
    asked: null,     // the place a way is on its way to
    next: null,      // the place asked for meanwhile
    pending: null,   // the place for the program to take
    first: true,     // the first run opens at the address's place
    Address(place) {
      return location.pathname + location.search + (place ? '#' + encodeURI(place) : '');
    },
    // The address's place: the fragment, percent-decoded where it can be.
    Wanted() {
      const fragment = location.hash.replace(/^#/, '');
      try {
        return decodeURIComponent(fragment);
      } catch (e) {
        return fragment;
      }
    },
    Index() {
      return history.state && Number.isInteger(history.state.zeltoIndex) ? history.state.zeltoIndex : 0;
    },
    // Where the reader is, as the history keeps it: its index in this
    // visit's entries, and the places of the entries before and after.
    trail: [],
    Note(place, push) {
      const index = push ? this.Index() + 1 : this.Index();
      this.trail.length = index;
      this.trail[index] = place;
      const state = { zeltoIndex: index, place };
      if (push) history.pushState(state, '', this.Address(place));
      else history.replaceState(state, '', this.Address(place));
      document.body.dataset.address = location.hash;
    },
    // A page turned in the same article: "corners/c--/2" after "corners/c--/1".
    SameArticle(a, b) {
      const page = /^(.+)\/\d+$/;
      const ma = page.exec(a), mb = page.exec(b);
      return ma !== null && mb !== null && ma[1] === mb[1];
    },
    // The start of a run: the first opens at the address's place, the
    // others at the logo, as a new issue does.
    Start(env) {
      this.shown = null;
      this.asked = this.next = this.pending = null;
      this.trail = [];
      const wanted = this.first ? this.Wanted() : '';
      this.first = false;
      if (wanted && !env.ZELTO_SCRIPT && env.ZELTO_PLACE === undefined) {
        env.ZELTO_PLACE = wanted;
        this.asked = wanted;
      }
      history.replaceState({ zeltoIndex: 0, place: wanted }, '', this.Address(wanted));
      this.trail[0] = wanted;
      delete document.body.dataset.wayEnd;
    },
    // The program shows another place: the reader went there.
    Shown(place) {
      const before = this.shown;
      this.shown = place;
      if (this.asked !== null || before === place) return;
      if (before === null || this.trail[this.Index()] === place) return;
      this.Note(place, !this.SameArticle(before, place));
    },
    // Back, Forward, or a fragment typed: the program goes there.
    Navigated(e) {
      if (!host) return;
      const wanted = this.Wanted();
      if (!(e.state && Number.isInteger(e.state.zeltoIndex))) {
        // A fragment typed into the address: a new entry of this visit.
        const index = this.trail.length;
        history.replaceState({ zeltoIndex: index, place: wanted }, '', this.Address(wanted));
        this.trail.length = index;
      }
      this.trail[this.Index()] = wanted;
      this.Ask(wanted);
    },
    Ask(place) {
      if (this.asked !== null) {
        this.next = place;
        return;
      }
      if (place === this.shown) return;
      this.asked = this.pending = place;
      delete document.body.dataset.wayEnd;
      host.Wake();
    },
    Take() {
      const place = this.pending;
      this.pending = null;
      return place;
    },
    // The way is played: the address says where the reader is; a place the
    // issue does not have is said in words.
    WayEnded(asked, reached, exists, led) {
      this.asked = null;
      this.shown = reached;
      this.Note(reached, false);
      if (!led) {
        statusLine.textContent = 'The reader cannot go to "' + asked + '" now.';
      } else if (!exists) {
        statusLine.textContent = 'This issue has no "' + asked + '" to link to: here is the main menu.';
      }
      document.body.dataset.wayEnd = !led ? 'stayed' : exists ? 'arrived' : 'missing';
      const next = this.next;
      this.next = null;
      if (next !== null && next !== reached) this.Ask(next);
    },
    // "Link to this page" copies the address, which names the place.
    async Copy() {
      const link = location.href;
      try {
        await navigator.clipboard.writeText(link);
        statusLine.textContent = 'Link copied: ' + link;
      } catch (e) {
        // No clipboard for the page (an iframe not allowed it): the link
        // is there to be copied by hand.
        statusLine.textContent = 'The link to this page: ' + link;
      }
      document.body.dataset.linkCopied = link;
    },
  };
  window.addEventListener('popstate', (e) => Links.Navigated(e));
  document.getElementById('link').addEventListener('click', () => Links.Copy());

  // --- the host the program runs on --------------------------------------

  class PageHost {
    constructor() {
      this.events = [];
      this.stopped = false;
      this.speaker = new Speaker();
      this.music = null;
      this.image = null;
      this.dirty = null;  // the rows presented and not yet painted
      this.presents = 0;
      this.waits = 0;  // the program's waits so far, for the tests
      this.files = new WrittenFiles();
    }
    // The stage in device pixels: the program places the frame in it as the
    // window places it in itself, and maps the pointer back.
    stageSize() {
      const ratio = window.devicePixelRatio || 1;
      return [Math.round(stage.clientWidth * ratio), Math.round(stage.clientHeight * ratio)];
    }
    // The rows top to bottom (exclusive) of a frame, as RGB.
    present(rgb, width, height, top, bottom) {
      if (this.stopped) return;
      if (canvas.width !== width || canvas.height !== height || !this.image) {
        canvas.width = width;
        canvas.height = height;
        this.image = context.createImageData(width, height);
      }
      const rgba = this.image.data;
      for (let i = 0, j = top * width * 4; i < rgb.length; i += 3, j += 4) {
        rgba[j] = rgb[i];
        rgba[j + 1] = rgb[i + 1];
        rgba[j + 2] = rgb[i + 2];
        rgba[j + 3] = 255;
      }
      this.PaintLater(top, bottom);
      if (++this.presents === 1) document.body.dataset.firstPresentMs = Math.round(performance.now());
      document.body.dataset.presents = this.presents;
    }
    // The bands of one frame go on the canvas together, once the program
    // has handed them all over: one copy of the rows they span.
    PaintLater(top, bottom) {
      if (this.dirty) {
        this.dirty.top = Math.min(this.dirty.top, top);
        this.dirty.bottom = Math.max(this.dirty.bottom, bottom);
        return;
      }
      this.dirty = { top, bottom };
      queueMicrotask(() => {
        const { top: first, bottom: last } = this.dirty;
        this.dirty = null;
        if (!this.stopped) context.putImageData(this.image, 0, 0, 0, first, this.image.width, last - first);
      });
    }
    place(x, y, width, height) {
      const ratio = window.devicePixelRatio || 1;
      canvas.style.left = x / ratio + 'px';
      canvas.style.top = y / ratio + 'px';
      canvas.style.width = width / ratio + 'px';
      canvas.style.height = height / ratio + 'px';
      TextLayer.Place(x / ratio, y / ratio, width / ratio, height / ratio);
    }
    screenText(place, heading, lines) {
      if (this.stopped) return;
      TextLayer.Show(place, heading, lines);
      Links.Shown(place);
    }
    // A place the address asks for, once; and where the way there ended.
    takePlace() {
      return Links.Take();
    }
    wayEnd(asked, reached, exists, led) {
      if (!this.stopped) Links.WayEnded(asked, reached, exists, led);
    }
    Push(event) {
      if (this.stopped) return;
      this.events.push(event);
      this.Wake();
    }
    // An idle wait ends for input, and for a place asked for.
    Wake() {
      if (this.wakeOnInput) this.wakeOnInput();
    }
    nextEvent() {
      return this.events.shift();
    }
    wait(milliseconds, wakeOnInput, wakeUp) {
      document.body.dataset.waits = ++this.waits;
      let done = false;
      const resume = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        this.wakeOnInput = null;
        if (!this.stopped) wakeUp();
      };
      const timer = setTimeout(resume, milliseconds);
      if (wakeOnInput) {
        if (this.events.length > 0 || Links.pending !== null) {
          // Input came while the program was busy: no need to sleep.
          clearTimeout(timer);
          done = true;
          setTimeout(() => { if (!this.stopped) wakeUp(); }, 0);
          return;
        }
        this.wakeOnInput = resume;
      }
    }
    tone(hertz) {
      if (!this.stopped) this.speaker.Tone(hertz);
    }
    audioAvailable() {
      return typeof AudioContext !== 'undefined';
    }
    audioOpen(rate, channels) {
      this.audioClose();
      this.music = new MusicOutput(rate, channels);
      if (!this.music.ok) this.music = null;
      else document.body.dataset.audioRate = rate;
      return this.music !== null;
    }
    audioWanted() {
      return this.music ? this.music.Wanted() : 0;
    }
    audioChannels() {
      return this.music ? this.music.channels : 1;
    }
    audioPush(samples) {
      if (this.music) this.music.Push(samples);
    }
    audioClose() {
      if (this.music) this.music.Close();
      this.music = null;
    }
    Stop() {
      this.stopped = true;
      Recording.Stop();
      this.audioClose();
      this.speaker.Tone(0);
      this.files.Stop();
    }
  }

  let host = null;

  // --- the recording key --------------------------------------------------

  // Ctrl+Alt+F5 (or Ctrl+Shift+F5) records what the stage shows and the
  // music as it plays, with the browser's MediaRecorder, until the key
  // again (or the end of the run); the WebM is then offered as a download,
  // zelto0001.webm or the next name not offered yet. The sound is taken
  // from the music's own output node, before the volume control, so a muted page
  // still records it; a recording begun before the music started, or kept
  // on while the sound device opened again, has the sound it could reach.
  // data-recording names the file while it runs, data-recorded-bytes counts
  // what the recorder has handed over.
  const Recording = {
    recorder: null,
    taken: new Set(),  // names given, the ones still being written too
    title: document.title,
    Toggle() {
      if (this.recorder) this.Stop();
      else this.Start();
    },
    NextName() {
      for (let number = 1; number <= 9999; ++number) {
        const name = 'zelto' + String(number).padStart(4, '0') + '.webm';
        if (!host.files.offered.has(name) && !this.taken.has(name)) return name;
      }
      return null;
    },
    Kind() {
      const kinds = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm'];
      return kinds.find((kind) => MediaRecorder.isTypeSupported(kind)) || '';
    },
    Start() {
      if (typeof MediaRecorder === 'undefined' || !canvas.captureStream) {
        consoleOutput.Line('This browser cannot record the page (no MediaRecorder).', 'explain');
        return;
      }
      const name = this.NextName();
      if (!name) return;
      const stream = canvas.captureStream();
      const music = host.music;
      let into = null;
      if (music && music.context && music.node) {
        into = music.context.createMediaStreamDestination();
        music.node.connect(into);
        for (const track of into.stream.getAudioTracks()) stream.addTrack(track);
      }
      const unhook = () => {
        for (const track of stream.getTracks()) track.stop();
        if (into && music.context) music.node.disconnect(into);
      };
      let recorder;
      try {
        recorder = new MediaRecorder(stream, { mimeType: this.Kind() });
        recorder.start(1000);
      } catch (error) {
        unhook();
        consoleOutput.Line('The page cannot be recorded: ' + error.message, 'explain');
        return;
      }
      const chunks = [];
      let bytes = 0;
      const files = host.files;
      recorder.ondataavailable = (e) => {
        if (e.data.size === 0) return;
        chunks.push(e.data);
        bytes += e.data.size;
        document.body.dataset.recordedBytes = bytes;
      };
      recorder.onstop = async () => {
        unhook();
        const whole = new Blob(chunks, { type: 'video/webm' });
        files.Offer(name, new Uint8Array(await whole.arrayBuffer()));
      };
      document.body.dataset.recordedBytes = 0;
      this.recorder = recorder;
      this.taken.add(name);
      document.body.dataset.recording = name;
      document.title = this.title + ' - recording ' + name;
    },
    Stop() {
      if (!this.recorder) return;
      this.recorder.stop();
      this.recorder = null;
      delete document.body.dataset.recording;
      document.title = this.title;
    },
  };

  // --- input: the keyboard ------------------------------------------------

  function StagePoint(e) {
    const rect = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    return [Math.floor((e.clientX - rect.left) * ratio), Math.floor((e.clientY - rect.top) * ratio)];
  }

  // Full screen shows the stage, so the keys go to it from then on, however
  // it was entered.
  function ToggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen();
    FocusStage();
  }

  function FocusStage() {
    stage.focus({ preventScroll: true });
  }

  // The keys the program was told are down: only their releases reach it
  // (a key pressed elsewhere and let go on the stage, or the F5 of a
  // Ctrl+F5 the page took, is none of its business), and they are let go
  // when the stage loses the keyboard, whose releases then go elsewhere.
  const keysDown = new Set();

  function KeyDown(code, text) {
    keysDown.add(code);
    host.Push([WebEvent.KeyDown, kUsbUsage[code]]);
    if (text !== null) host.Push([WebEvent.Text, text]);
  }

  function KeyUp(code) {
    if (!keysDown.delete(code)) return;
    host.Push([WebEvent.KeyUp, kUsbUsage[code]]);
  }

  function ReleaseKeys() {
    if (host) for (const code of [...keysDown]) KeyUp(code);
    keysDown.clear();
  }

  // Alt+Enter, Ctrl+F5 and Ctrl+Alt+F5 belong to the page, wherever its
  // focus is, as they belong to the window natively: taken as the event
  // comes down to its target, before the stage sees it, which then leaves
  // it alone.
  function OnPageKey(e) {
    const fullScreen = e.code === 'Enter' && e.altKey;
    const record = e.code === 'F5' && e.ctrlKey && (e.altKey || e.shiftKey);
    const screenshot = e.code === 'F5' && e.ctrlKey && !record;
    if (!host || !(fullScreen || screenshot || record)) return;
    e.preventDefault();
    if (e.repeat) return;
    if (fullScreen) ToggleFullscreen();
    else if (record) Recording.Toggle();
    else host.Push([WebEvent.Screenshot]);
  }
  document.addEventListener('keydown', OnPageKey, true);

  // The keys of the stage, which has the keyboard while it has the focus.
  // Tab is the page's: it moves on to the page's own controls.
  function OnKey(e, down) {
    if (!host || e.code === 'Tab' || e.defaultPrevented) return;
    if (kUsbUsage[e.code] === undefined || e.metaKey) return;
    // Ctrl with a letter is the browser's (find, copy, select all): the
    // reader takes no such key.
    if (e.ctrlKey && /^Key[A-Z]$/.test(e.code)) return;
    e.preventDefault();
    if (!down) {
      KeyUp(e.code);
      return;
    }
    const typed = !e.ctrlKey && !e.altKey && [...e.key].length === 1;
    KeyDown(e.code, typed ? e.key.codePointAt(0) : null);
  }
  stage.addEventListener('keydown', (e) => OnKey(e, true));
  stage.addEventListener('keyup', (e) => OnKey(e, false));
  stage.addEventListener('blur', ReleaseKeys);

  // --- input: the mouse -----------------------------------------------------

  function OnButton(e, down) {
    if (!host || TextLayer.Holds(e.target)) return;
    const button = e.button === 0 ? 0 : e.button === 2 ? 1 : -1;
    if (button < 0) return;
    e.preventDefault();
    host.Push([WebEvent.PointerMove, ...StagePoint(e)]);
    host.Push([WebEvent.Button, button, down ? 1 : 0]);
  }

  // A press or move of a finger is a gesture's (below); everything else
  // points as a mouse does.
  // The text layer, shown as a panel over the stage, is the page's: a
  // press there, to select, reaches no one.
  stage.addEventListener('pointerdown', (e) => {
    if (TextLayer.Holds(e.target)) return;
    FocusStage();
    if (e.pointerType === 'touch') TouchDown(e);
    else OnButton(e, true);
  });
  stage.addEventListener('pointerup', (e) => {
    if (e.pointerType === 'touch') TouchUp(e);
    else OnButton(e, false);
  });
  stage.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'touch') TouchMove(e);
    else if (host && !TextLayer.Holds(e.target)) host.Push([WebEvent.PointerMove, ...StagePoint(e)]);
  });
  // The browser took the pointer over (a gesture of its own, a lost
  // device): a finger's gesture is dropped, a mouse's buttons let go.
  stage.addEventListener('pointercancel', (e) => {
    if (e.pointerType === 'touch') TouchCancel(e);
    else if (host) for (const button of [0, 1]) host.Push([WebEvent.Button, button, 0]);
  });
  stage.addEventListener('contextmenu', (e) => e.preventDefault());
  new ResizeObserver(() => { if (host) host.Push([WebEvent.StageResized]); }).observe(stage);
  document.getElementById('fullscreen').addEventListener('click', ToggleFullscreen);

  // --- input: touch ---------------------------------------------------------

  // A finger has no pointer to hover with and no second button, so the
  // stage reads gestures: a tap is a left click where it lands; a long
  // press, or a tap of two fingers, is the right button (back); a swipe
  // turns the page as the arrow keys do (right to left: the next page) and
  // scrolls as PgDn and PgUp do (upwards: further down). Only a tap moves
  // the program's pointer, so a swipe that starts at the screen's edge
  // leaves it where it was.
  const kLongPressMs = 500;
  // How far a finger may wander and still hold or tap, in CSS pixels.
  const kTouchSlop = 10;

  // A swipe covers at least a tenth of the stage's shorter side.
  function SwipeDistance() {
    return Math.max(2 * kTouchSlop, Math.min(stage.clientWidth, stage.clientHeight) / 10);
  }

  // The gesture under way: from the first finger down to the last one up.
  let gesture = null;

  function TouchDown(e) {
    e.preventDefault();
    if (!gesture) {
      gesture = { fingers: new Map(), down: 0, most: 0, moved: false, swept: false, done: false, first: e.pointerId,
                  landed: e, timer: null };
      gesture.timer = setTimeout(LongPress, kLongPressMs);
    }
    gesture.fingers.set(e.pointerId, { x0: e.clientX, y0: e.clientY, x: e.clientX, y: e.clientY, up: false });
    gesture.most = Math.max(gesture.most, ++gesture.down);
    if (gesture.most > 1) StopLongPress();
  }

  function TouchMove(e) {
    const finger = gesture && gesture.fingers.get(e.pointerId);
    if (!finger || finger.up) return;
    finger.x = e.clientX;
    finger.y = e.clientY;
    const distance = Math.hypot(finger.x - finger.x0, finger.y - finger.y0);
    if (distance > kTouchSlop) {
      gesture.moved = true;
      StopLongPress();
    }
    if (distance >= SwipeDistance()) gesture.swept = true;
  }

  function TouchUp(e) {
    TouchMove(e);
    const finger = gesture && gesture.fingers.get(e.pointerId);
    if (!finger || finger.up) return;
    finger.up = true;
    if (--gesture.down === 0) EndGesture();
  }

  function TouchCancel(e) {
    const finger = gesture && gesture.fingers.get(e.pointerId);
    if (!finger || finger.up) return;
    finger.up = true;
    gesture.done = true;
    StopLongPress();
    if (--gesture.down === 0) gesture = null;
  }

  function StopLongPress() {
    clearTimeout(gesture.timer);
    gesture.timer = null;
  }

  // A finger held still is the right button, let go at once: the reader
  // goes back while the finger is still down.
  function LongPress() {
    if (!gesture) return;
    gesture.timer = null;
    if (gesture.done || gesture.moved || gesture.most > 1 || !host) return;
    gesture.done = true;
    ClickButton(1, null);
  }

  // The last finger is up: what the gesture was.
  function EndGesture() {
    const ended = gesture;
    StopLongPress();
    gesture = null;
    if (ended.done || !host) return;
    if (ended.most > 1) {
      if (!ended.swept) ClickButton(1, null);
      return;
    }
    if (!ended.swept) {
      ClickButton(0, StagePoint(ended.landed));
      return;
    }
    const finger = ended.fingers.get(ended.first);
    const dx = finger.x - finger.x0, dy = finger.y - finger.y0;
    const code = Math.abs(dx) > Math.abs(dy) ? (dx < 0 ? 'ArrowRight' : 'ArrowLeft') : (dy < 0 ? 'PageDown' : 'PageUp');
    TapKey(code, null);
  }

  // A press and its release together: the host holds every press long
  // enough for the program to see it, and a move that comes with a press
  // reaches it first, so the click acts on what is under it.
  function ClickButton(button, point) {
    if (point) host.Push([WebEvent.PointerMove, ...point]);
    host.Push([WebEvent.Button, button, 1]);
    host.Push([WebEvent.Button, button, 0]);
  }

  function TapKey(code, text) {
    KeyDown(code, text);
    KeyUp(code);
  }

  // --- input: the row of keys -------------------------------------------------

  // Where the pointer is coarse (a finger), a row of the keys the reader
  // needs beyond its buttons is shown under the stage.
  function ShowKeyRow() {
    const row = document.getElementById('keys');
    const coarse = matchMedia('(pointer: coarse)');
    const show = () => { row.hidden = !coarse.matches; };
    coarse.addEventListener('change', show);
    show();
    row.addEventListener('click', (e) => {
      const key = e.target.closest('button');
      if (!key || !host) return;
      TapKey(key.dataset.code, key.dataset.text ? key.dataset.text.codePointAt(0) : null);
      // Tapped, the key hands the keyboard back to the stage; chosen
      // with the keyboard (a click of no pointer), it keeps the focus.
      if (e.detail > 0) FocusStage();
    });
  }

  // --- starting a run -------------------------------------------------------

  // The reader's run-time error stop says only "Runtime error N at
  // SSSS:OOOO.", as on DOS: the page says in plain words what it means.
  function RunErrorWords(code, consoleText) {
    if (!/Runtime error \d+ at/.test(consoleText)) return null;
    const what = {
      2: 'a file it needs is missing from this one',
      3: 'a picture or a piece of music it needs is missing from this one',
      100: 'this file ends before the issue does',
      101: 'it could not write a file',
      201: 'a text in this file is longer than its place',
      203: 'it ran out of memory',
    }[code];
    const issueFault = code === 2 || code === 3 || code === 100 || code === 201;
    return (issueFault ? 'This file is not a Zelto issue the reader can read: ' : 'The reader stopped: ') +
      (what || 'run-time error ' + code) + '.';
  }

  // A run ends by throwing emscripten's ExitStatus out of the browser's
  // callback it last waited in; onExit has taken the end already.
  window.addEventListener('error', (e) => {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });

  // The program is compiled once, while the issue loads: every run is a
  // new instance of it.
  const compiledProgram = (typeof WebAssembly.compileStreaming === 'function'
    ? WebAssembly.compileStreaming(fetch('zelto.wasm'))
    : fetch('zelto.wasm').then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  compiledProgram.catch(() => {});  // told when a run asks for it

  function InstantiateProgram(imports, receive) {
    compiledProgram
      .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
      .catch((error) => { statusLine.textContent = 'The reader could not start: ' + error.message; });
    return {};
  }

  async function Fetch(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // One run of the program on an issue file; a new file starts a new run
  // and the old one is left where it waits, never to be woken.
  async function Run(issueBytes, issueName) {
    if (host) {
      host.Stop();
      host.files.Forget();
    }
    ReleaseKeys();
    if (gesture) StopLongPress();
    gesture = null;
    host = new PageHost();
    FocusStage();
    const runHost = host;
    const env = Environment();
    let script = null;
    if (env.ZELTO_SCRIPT) {
      // A script is named by its address, relative to the page.
      script = { name: env.ZELTO_SCRIPT.split('/').pop() || 'input.script', bytes: await Fetch(env.ZELTO_SCRIPT) };
      env.ZELTO_SCRIPT = script.name;
    }
    Links.Start(env);
    consoleOutput.Clear();
    TextLayer.Clear();
    delete document.body.dataset.exitCode;
    statusLine.textContent = 'Reading ' + issueName;
    let ended = false;
    const settings = KeptSettings();
    const module = {
      arguments: Arguments(),
      zeltoEnv: env,
      zeltoHost: runHost,
      instantiateWasm: InstantiateProgram,
      stdout: (byte) => consoleOutput.Write(byte),
      stderr: (byte) => consoleOutput.Write(byte),
      preRun: [() => {
        const FS = module.FS;
        FS.mkdir(kDirectory);
        FS.writeFile(kDirectory + '/' + kDataFile, issueBytes);
        if (settings) FS.writeFile(kDirectory + '/ZELTO#3.CFG', settings);
        if (script) FS.writeFile(kDirectory + '/' + script.name, script.bytes);
        FS.chdir(kDirectory);
        runHost.files.Watch(FS);
      }],
      onExit: (code) => {
        ended = true;
        runHost.files.Settle(true);
        runHost.Stop();
        consoleOutput.Line('[exit ' + code + ']', 'exit');
        const stop = RunErrorWords(code, consoleOutput.element.textContent);
        if (stop) consoleOutput.Line(stop, 'explain');
        statusLine.textContent = 'The reader has ended (exit code ' + code + '). ' + (stop ? stop + ' ' : '') +
          'Open an issue file, or drop one on the page, to start again.';
        document.body.dataset.exitCode = code;
      },
    };
    await createZelto(module);
    // The program runs until its first wait before this goes on: it may
    // have ended already, or another file started a newer run meanwhile.
    if (ended || host !== runHost) return;
    // A way that ended already may have had a word to say.
    const wayEnd = document.body.dataset.wayEnd;
    if (wayEnd === undefined || wayEnd === 'arrived') statusLine.textContent = issueName;
    runHost.Push([WebEvent.StageResized]);
  }

  function RunFile(file) {
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      KeptIssue.Keep(file.name, bytes);
      Run(bytes, file.name);
    });
  }

  // --- the issue kept in the browser ---------------------------------------

  // The last file opened from the picker or dropped is kept in IndexedDB
  // and offered again on the next visit, until the user forgets it.
  const KeptIssue = {
    offer: document.getElementById('kept'),
    Open() {
      return new Promise((resolve, reject) => {
        const request = indexedDB.open('zelto', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('issues');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    },
    async Do(mode, act) {
      const db = await this.Open();
      try {
        return await new Promise((resolve, reject) => {
          const transaction = db.transaction('issues', mode);
          const request = act(transaction.objectStore('issues'));
          transaction.oncomplete = () => resolve(request.result);
          transaction.onerror = () => reject(transaction.error);
        });
      } finally {
        db.close();
      }
    },
    Keep(name, bytes) {
      // Storage may be off or full: the file then lasts for this visit.
      this.Do('readwrite', (store) => store.put({ name, bytes, keptAt: Date.now() }, 'last'))
        .then(() => { document.body.dataset.kept = name; })
        .catch(() => {});
    },
    Forget() {
      this.offer.hidden = true;
      delete document.body.dataset.kept;
      return this.Do('readwrite', (store) => store.delete('last')).catch(() => {});
    },
    // Offers the kept file, if there is one.
    async Offer() {
      let kept = null;
      try {
        kept = await this.Do('readonly', (store) => store.get('last'));
      } catch (e) {
        // no storage: nothing kept
      }
      document.body.dataset.keptLooked = 'yes';
      if (!kept) return;
      document.body.dataset.kept = kept.name;
      document.getElementById('kept-name').textContent = kept.name;
      this.offer.hidden = false;
      document.getElementById('kept-open').onclick = () => {
        this.offer.hidden = true;
        Run(kept.bytes, kept.name);
      };
    },
  };
  document.getElementById('kept-forget').addEventListener('click', () => KeptIssue.Forget());

  document.getElementById('open').addEventListener('change', (e) => {
    if (e.target.files.length > 0) RunFile(e.target.files[0]);
    // Emptied, so that the same file chosen again (rebuilt, say) starts
    // again: the browser tells no change for the file the input holds.
    e.target.value = '';
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer.files.length > 0) RunFile(e.dataTransfer.files[0]);
  });

  // ?issue=URL reads the issue file at that address (the page's own site,
  // or one that allows it); the demo issue otherwise, with the file kept
  // from the last visit offered.
  function StartIssue() {
    const address = query.get('issue');
    if (!address) {
      KeptIssue.Offer();
      return Fetch(kDemoIssue).then((bytes) => Run(bytes, 'the demo issue'));
    }
    const url = new URL(address, location.href);
    const name = decodeURIComponent(url.pathname.split('/').pop()) || url.host;
    return Fetch(url.href).catch((error) => {
      const elsewhere = url.origin !== location.origin;
      throw new Error('the issue file could not be read (' + error.message + ')' +
        (elsewhere ? '; a site other than this one must allow it (Access-Control-Allow-Origin)' : ''));
    }).then((bytes) => Run(bytes, name));
  }

  // The service worker keeps the site for visits without the network
  // (web/sw.js); data-offline tells when it is ready.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready)
      .then(() => { document.body.dataset.offline = 'ready'; })
      .catch(() => {});
  }

  SizeStage();
  ShowKeyRow();
  FocusStage();
  StartIssue().catch((error) => { statusLine.textContent = 'The reader could not start: ' + error.message; });
})();
