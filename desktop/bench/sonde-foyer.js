// Measuring probe put into the page by the household benchmarks (Chromium and the WebKitGTK
// window alike): one expression that installs window.__banc and answers true.
//
// __banc.rendu(n): from the click on the "Accueil" tab (another screen being shown) until the
//   end of the first frame drawn with all n shutter tiles in the DOM (seen from that frame's
//   callback; a task posted from it runs once the frame is drawn). Answers { dom, image, peint }
//   in ms from the click: dom at that frame's callback, image once it is drawn, and peint once
//   the first frame is drawn in which the home screen is up and every block in the view has its
//   content (with every tile created at once, the same frame as image).
// __banc.suivre(n): starts watching a fan-out to n tiles: main-thread stalls (gaps between
//   animation frames beyond 1/60 s, lateness of a 10 ms timer chain), long tasks where the
//   browser reports them (PerformanceObserver 'longtask'), the style and layout of the frame before
//   the longest gap and the longest of any frame, when the worst timer lateness began
//   (ms from the start), how long the press took (to the first task after the key's, which comes
//   after a rendering update when the engine runs one first; then to the end of the next frame),
//   and which tiles showed "Exécuté" or "Carte injoignable". __banc.bilan() answers null while
//   the fan-out runs (until every tile has shown "Exécuté" and no progress strip is left, or
//   60 s), then the figures.
(() => {
  const images = () => new Promise((r) => requestAnimationFrame(r));
  const apres = () => new Promise((r) => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => r();
    canal.port2.postMessage(0);
  });
  const onglet = (nom) =>
    [...document.querySelectorAll('aside button, nav button')].find((b) => b.textContent.trim() === nom);
  const tuiles = () => document.querySelectorAll('.disposition .volet').length;
  // The home screen is up, and no block within the view is still without its content.
  const vuePleine = () => {
    const blocs = [...document.querySelectorAll('.disposition [data-bloc]')];
    return blocs.length > 0 && blocs.every((b) => {
      const r = b.getBoundingClientRect();
      return r.top >= innerHeight || r.bottom <= 0 || !!b.querySelector('.contenu-bloc > *');
    });
  };

  let suivi = null;

  window.__banc = {
    async rendu(n) {
      const autre = onglet('Journal');
      const accueil = onglet('Accueil');
      if (!autre || !accueil) throw new Error('onglets introuvables');
      autre.click();
      while (tuiles() > 0) await images();
      await images();
      await apres();
      const t0 = performance.now();
      let peint = null;
      accueil.click();
      // Checked in each frame's callback, before that frame is drawn.
      for (;;) {
        await images();
        if (peint === null && (vuePleine() || tuiles() >= n)) {
          peint = apres().then(() => performance.now() - t0);
        }
        if (tuiles() >= n) break;
        if (performance.now() - t0 > 30000) throw new Error('tuiles absentes : ' + tuiles() + ' sur ' + n);
      }
      const dom = performance.now() - t0;
      await apres();
      const image = performance.now() - t0;
      return { dom, image, peint: await peint };
    },

    suivre(n) {
      const s = {
        n,
        t0: performance.now(),
        fin: null,
        ecartImage: 0,
        styleEcart: 0,
        styleMax: 0,
        retardMinuterie: 0,
        momentRetard: 0,
        longues: [],
        api: typeof PerformanceObserver !== 'undefined' &&
          (PerformanceObserver.supportedEntryTypes || []).includes('longtask'),
        executes: new Set(),
        echecs: new Set(),
        vus: new Set(),
      };
      suivi = s;
      // The press itself: the command, the tiles marked "Envoyé" and what runs before the next
      // task, then the frame drawn after it.
      s.appui = null;
      const appui = (e) => {
        if (e.key !== 'Enter') return;
        document.removeEventListener('keydown', appui, true);
        const t = performance.now();
        apres().then(() => {
          const tache = performance.now() - t;
          images().then(apres).then(() => (s.appui = { tache, image: performance.now() - t }));
        });
      };
      document.addEventListener('keydown', appui, true);
      if (s.api) {
        s.observateur = new PerformanceObserver((l) => {
          for (const e of l.getEntries()) s.longues.push(e.duration);
        });
        s.observateur.observe({ type: 'longtask' });
      }
      // Each frame's style and layout are forced at its callback and timed, so that the longest
      // gap between frames can be told apart: that frame's style and layout, the rest (painting
      // it, and the tasks between).
      let derniere = null;
      let styleDerniere = 0;
      const image = (t) => {
        if (s.fin !== null) return;
        if (derniere !== null && t - derniere > s.ecartImage) {
          s.ecartImage = t - derniere;
          s.styleEcart = styleDerniere;
        }
        derniere = t;
        const debut = performance.now();
        void document.documentElement.offsetHeight;
        styleDerniere = performance.now() - debut;
        s.styleMax = Math.max(s.styleMax, styleDerniere);
        requestAnimationFrame(image);
      };
      requestAnimationFrame(image);
      let attendu = performance.now() + 10;
      const minuterie = () => {
        if (s.fin !== null) return;
        const t = performance.now();
        if (t - attendu > s.retardMinuterie) {
          s.retardMinuterie = t - attendu;
          s.momentRetard = attendu - s.t0;
        }
        attendu = t + 10;
        setTimeout(minuterie, 10);
      };
      setTimeout(minuterie, 10);
      const lire = (noeud) => {
        const tuile = (noeud.nodeType === 1 ? noeud : noeud.parentElement)?.closest('.volet[data-volet]');
        if (!tuile) return;
        const texte = tuile.querySelector('.suivi .lib')?.textContent;
        const id = tuile.dataset.volet;
        if (texte) s.vus.add(id);
        if (texte === 'Exécuté') s.executes.add(id);
        else if (texte === 'Carte injoignable') s.echecs.add(id);
      };
      s.mutations = new MutationObserver((l) => {
        for (const m of l) lire(m.target);
      });
      s.mutations.observe(document.querySelector('.disposition'), { subtree: true, childList: true, characterData: true });
      const fini = () => {
        const reste = document.querySelector('.disposition .suivi.visible');
        if ((s.executes.size + s.echecs.size >= n && !reste) || performance.now() - s.t0 > 60000) {
          s.fin = performance.now();
          s.mutations.disconnect();
          s.observateur?.disconnect();
        } else setTimeout(fini, 100);
      };
      setTimeout(fini, 500);
      return s.api;
    },

    bilan() {
      const s = suivi;
      if (!s || s.fin === null) return null;
      return {
        api: s.api,
        duree: s.fin - s.t0,
        longues: s.longues,
        ecartImage: s.ecartImage,
        styleEcart: s.styleEcart,
        styleMax: s.styleMax,
        retardMinuterie: s.retardMinuterie,
        momentRetard: s.momentRetard,
        appui: s.appui,
        executes: s.executes.size,
        echecs: s.echecs.size,
        vus: s.vus.size,
      };
    },
  };
  return true;
})()
