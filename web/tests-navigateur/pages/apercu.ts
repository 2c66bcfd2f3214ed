// Mounts one design preview per background and proposed colour, the colour
// given to the main, raising and lowering colours at once.
import { mount } from 'svelte';
import ApercuDesign from '../../src/ecrans/personnaliser/ApercuDesign.svelte';
import { DESIGN_DEFAUT, FONDS } from '../../src/apparence/design';
import { COULEURS_DESCENDRE, COULEURS_MONTER, COULEURS_PRINCIPALES } from '../../src/ecrans/personnaliser/personnaliser';

const cible = document.getElementById('apercus')!;
const couleurs = [...new Set([...COULEURS_PRINCIPALES, ...COULEURS_MONTER, ...COULEURS_DESCENDRE].map((p) => p.c))];
for (const fond of FONDS) {
  for (const c of couleurs) {
    const boite = document.createElement('div');
    boite.dataset['cas'] = `${fond} ${c}`;
    cible.append(boite);
    mount(ApercuDesign, { target: boite, props: { design: { ...DESIGN_DEFAUT, fond, accent: c, monter: c, descendre: c } } });
  }
}
document.body.dataset['pret'] = String(FONDS.length * couleurs.length);
