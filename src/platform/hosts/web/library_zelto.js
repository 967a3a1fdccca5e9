// The page's side of the web host: thin calls into the host object that the
// page hands the module (web/page.js), which owns the canvas, the input
// queue, the audio and the files.
mergeInto(LibraryManager.library, {
  zelto_web_present: function (rgb, width, height, top, bottom) {
    Module['zeltoHost'].present(HEAPU8.subarray(rgb + top * width * 3, rgb + bottom * width * 3), width, height,
                                top, bottom);
  },
  zelto_web_place: function (x, y, width, height) {
    Module['zeltoHost'].place(x, y, width, height);
  },
  zelto_web_stage_size: function (width, height) {
    var size = Module['zeltoHost'].stageSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },
  zelto_web_next_event: function (event) {
    var next = Module['zeltoHost'].nextEvent();
    if (!next) return 0;
    HEAP32[event >> 2] = next[0];
    HEAP32[(event >> 2) + 1] = next[1] | 0;
    HEAP32[(event >> 2) + 2] = next[2] | 0;
    return 1;
  },
  // The program's waits: the stack unwinds, the browser runs, and the
  // program goes on when the time is up (or, idling, when input came).
  zelto_web_wait: function (milliseconds, wakeOnInput) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['zeltoHost'].wait(milliseconds, wakeOnInput !== 0, wakeUp);
    });
  },
  zelto_web_tone: function (hertz) {
    Module['zeltoHost'].tone(hertz);
  },
  zelto_web_audio_available: function () {
    return Module['zeltoHost'].audioAvailable() ? 1 : 0;
  },
  zelto_web_audio_open: function (rate, channels) {
    return Module['zeltoHost'].audioOpen(rate, channels) ? 1 : 0;
  },
  zelto_web_audio_wanted: function () {
    return Module['zeltoHost'].audioWanted();
  },
  zelto_web_audio_push: function (samples, frames) {
    var channels = Module['zeltoHost'].audioChannels();
    // A view, not a copy: the page copies the samples into its own buffer
    // before this returns.
    Module['zeltoHost'].audioPush(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * channels));
  },
  zelto_web_audio_close: function () {
    Module['zeltoHost'].audioClose();
  },
  zelto_web_screen_text: function (place, heading, lines) {
    Module['zeltoHost'].screenText(UTF8ToString(place), UTF8ToString(heading), UTF8ToString(lines));
  },
  zelto_web_take_place: function (place, size) {
    var asked = Module['zeltoHost'].takePlace();
    if (asked === null) return 0;
    stringToUTF8(asked, place, size);
    return 1;
  },
  zelto_web_way_end: function (asked, reached, exists, led) {
    Module['zeltoHost'].wayEnd(UTF8ToString(asked), UTF8ToString(reached), exists !== 0, led !== 0);
  },
  // Whether standard output is a terminal: the page's console panel is;
  // under node, node knows.
  zelto_web_stdout_is_terminal: function () {
    if (ENVIRONMENT_IS_NODE) return process.stdout.isTTY ? 1 : 0;
    return 1;
  },
});
