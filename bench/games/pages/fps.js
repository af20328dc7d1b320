// Frame counter for the benchmark: every 2 s of animation frames goes to the
// demo site as a beacon (game, frames, ms), which the harness reads from the
// site's request log.
(function () {
  var game = document.body.getAttribute('data-game');
  var start = 0, frames = 0;
  function send(query) {
    var u = '/beacon?page=game-fps&game=' + game + '&' + query;
    if (!(navigator.sendBeacon && navigator.sendBeacon(u))) new Image().src = u;
  }
  window.benchFail = function (why) { send('error=' + encodeURIComponent(why)); };
  function tick(t) {
    if (!start) start = t;
    frames++;
    if (t - start >= 2000) {
      send('frames=' + frames + '&ms=' + Math.round(t - start));
      start = t;
      frames = 0;
    }
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();
// The page's own query may be followed by the launcher's ("?v=2").
function benchParam(name, fallback) {
  var m = new RegExp('[?&]' + name + '=(\\w+)').exec(location.search);
  return m ? m[1] : fallback;
}
