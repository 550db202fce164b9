// System facts in the browser, given to the program as the desktop has them: the languages the browser
// prefers, in order, as the LANGUAGE list that system_info.cpp reads ("pt-BR" first, then "pt", ...), and the
// device's kind. An iPhone or iPad is the ios kind unless ?args= names a --system; every other browser is the
// default android kind (the full device path), never desktop, whose test keys and layout editor are ours only.
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function() {
  if (typeof navigator === 'undefined') return;
  var langs = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  var list = [];
  for (var i = 0; i < langs.length; ++i) {
    // Only tags of letters, digits and '-' reach the environment.
    if (/^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$/.test(langs[i])) list.push(langs[i].replace(/-/g, '_'));
  }
  if (list.length && typeof ENV === 'object') ENV['LANGUAGE'] = list.join(':');

  var ua = navigator.userAgent || '';
  // An iPad asks for the desktop page and names itself a Mac; its touch screen gives it away.
  var ios = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1);
  if (ios && typeof arguments_ !== 'undefined' && arguments_.indexOf('--system') < 0) arguments_.push('--system', 'ios');
});
