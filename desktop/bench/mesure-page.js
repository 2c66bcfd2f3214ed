// Run inside the measured page (WebDriver's asynchronous script, or Chromium through
// playwright): waits for the first contentful paint and, unless the page is the blank floor,
// for the sign-in screen to be interactive (its "Se connecter" button present and enabled),
// then hands back the page's clock readings. Arguments: whether the page is blank, then the
// callback.
const [vide, fin] = [arguments[0], arguments[arguments.length - 1]];
const debut = performance.now();
let interactif = null;
let borne = false;
const pret = () => {
  const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Se connecter');
  return !!b && !b.disabled;
};
(function attendre() {
  if (!vide && interactif === null && pret()) {
    interactif = performance.now();
    // Already true at the first look: the page was interactive at the latest by then.
    borne = interactif - debut < 3;
  }
  const fcp = performance.getEntriesByName('first-contentful-paint')[0];
  if (fcp && (vide || interactif !== null)) {
    fin({ origine: performance.timeOrigin, fcp: fcp.startTime, interactif, borne });
  } else {
    setTimeout(attendre, 2);
  }
})();
