// Starts the test home server for trying the program by hand:
//   npm run serveur-test -- [--port 8787] [--origine <origin>]… [--statique <built web folder>]
//                           [--paquets <folder>] [--facteur-temps 1] [--controle] [--foyer <shutters>]
// The first line printed is the address (with --port 0, the port picked).
import { writeFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { demarrerServeurTest, ORIGINE_BUREAU } from './serveur';
import { CODE_APPAIRAGE_TEST, COMPTES_TEST } from './donnees';
import { codeTotp } from './outils';

const ORIGINES_PAR_DEFAUT = [ORIGINE_BUREAU, 'http://localhost:5173', 'http://127.0.0.1:5173'];

function lireOptions(args: string[]) {
  const o = {
    port: 8787,
    origines: [] as string[],
    statique: undefined as string | undefined,
    paquets: undefined as string | undefined,
    facteurTemps: 1,
    controle: false,
    foyer: undefined as number | undefined,
  };
  for (let i = 0; i < args.length; i++) {
    const v = args[i + 1];
    switch (args[i]) {
      case '--port':
        o.port = Number(v);
        i++;
        break;
      case '--origine':
        if (v) o.origines.push(v);
        i++;
        break;
      case '--statique':
        o.statique = v;
        i++;
        break;
      case '--facteur-temps':
        o.facteurTemps = Number(v);
        i++;
        break;
      case '--controle':
        o.controle = true;
        break;
      case '--foyer':
        o.foyer = Number(v);
        if (!Number.isInteger(o.foyer) || o.foyer < 1) throw new Error('--foyer attend un nombre de volets');
        i++;
        break;
      case '--paquets':
        o.paquets = v;
        i++;
        break;
      default:
        throw new Error('option inconnue : ' + args[i]);
    }
  }
  return o;
}

const o = lireOptions(process.argv.slice(2));
const origines = [...ORIGINES_PAR_DEFAUT, ...(process.env['TARVANE_ORIGINES']?.split(',').filter(Boolean) ?? []), ...o.origines];
const serveur = await demarrerServeurTest({
  port: o.port,
  origines,
  facteurTemps: o.facteurTemps,
  controleHttp: o.controle,
  ...(o.foyer !== undefined ? { foyer: o.foyer } : {}),
  ...(o.statique ? { statique: o.statique } : {}),
});
console.log(`Serveur de test sur ${serveur.adresse}`);

if (o.paquets) {
  await mkdir(o.paquets, { recursive: true });
  for (const [version, notes] of [['0.6.0', 'Version plus récente'], ['0.4.0', 'Version plus ancienne']] as const) {
    const fichier = join(o.paquets, `firmware-${version}.fefw`);
    await writeFile(fichier, serveur.controle.signerPaquet({ version, materiel: 'FE-ESP32-V2', notes }));
    console.log('paquet signé :', fichier);
  }
}

const c = COMPTES_TEST;
console.log(`Origines admises : ${origines.join(', ')}`);
console.log(`Administrateur : ${c.admin.email} / ${c.admin.motDePasse}`);
console.log(`Membre (deux volets, sans journal) : ${c.membre.email} / ${c.membre.motDePasse}`);
console.log(`Deux étapes : ${c.totp.email} / ${c.totp.motDePasse} (code du moment : ${codeTotp(c.totp.secret)})`);
console.log(`Sans foyer : ${c.sansFoyer.email} / ${c.sansFoyer.motDePasse}`);
console.log(`Code d’appairage de la carte en attente : ${CODE_APPAIRAGE_TEST}`);
if (o.controle) console.log('Contrôle HTTP sous /__controle/ (en-tête X-Controle: 1)');

const arreter = () => void serveur.arreter().then(() => process.exit(0));
process.on('SIGINT', arreter);
process.on('SIGTERM', arreter);
