// Hands links meant for a new window to the URL opener, instead of letting the page navigate:
// a primary-button click (no Meta or Alt) on a link whose target is "_blank" (its own, or else
// the document's base target), or a link clicked with Ctrl or Shift held, when the address
// is http, https, mailto or tel. Every other click is left alone.
(() => {
  const bureau = window.__TARVANE_BUREAU__;
  if (!bureau || window.__TARVANE_LIENS__) return;
  Object.defineProperty(window, '__TARVANE_LIENS__', { value: true });
  const SCHEMAS = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  const COMMANDE = 'plugin:opener|open_url';

  const lien = (evenement) => {
    for (const noeud of evenement.composedPath()) {
      if ((noeud instanceof HTMLAnchorElement || noeud instanceof HTMLAreaElement) && noeud.hasAttribute('href'))
        return noeud;
    }
    return null;
  };

  const cibleDe = (a) => {
    if (a.hasAttribute('target')) return a.getAttribute('target');
    const base = document.querySelector('base[target]');
    return base ? base.getAttribute('target') : '';
  };

  const ouvrir = (url) =>
    bureau
      .invoquer(COMMANDE, { url })
      .then(async (reponse) => {
        if (!reponse.ok) console.error('open_url:', await reponse.text());
      })
      .catch((e) => console.error('open_url:', e));

  window.addEventListener('click', (evenement) => {
    if (evenement.defaultPrevented || evenement.button !== 0 || evenement.metaKey || evenement.altKey) return;
    const a = lien(evenement);
    if (!a) return;
    if (cibleDe(a) !== '_blank' && !evenement.ctrlKey && !evenement.shiftKey) return;
    let url;
    try {
      url = new URL(a.href, document.baseURI);
    } catch {
      return;
    }
    if (!SCHEMAS.has(url.protocol)) return;
    evenement.preventDefault();
    ouvrir(url.href);
  });
})();
