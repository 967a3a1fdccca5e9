// Before main: the settings the page (or node's environment) gives go into
// the program's environment.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var settings = Module['zeltoEnv'] || (typeof process !== 'undefined' && process.env) || {};
  for (var name in settings) ENV[name] = String(settings[name]);
});
