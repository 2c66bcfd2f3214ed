#!/usr/bin/env bash
# Builds the Debian package of the release program:
#   outils/paquet.sh <build folder> <output folder> "<maintainer name> <address>"
# The program is built in a folder of its own with Debian's build flags; its dependencies
# are computed from the binary, its version is the one in VERSION, and the release's date
# is the one the metainfo gives it. No maintainer script: Debian's triggers refresh the menu
# and the icon cache.
set -euo pipefail
umask 022

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construction=$(realpath -m "$1")
sortie=$(realpath -m "$2")
mainteneur=$3
identifiant=fr.quobrane.ferrowvolets
donnees=$racine/desktop/paquet
icones=$racine/desktop/shell/icons
version=$(tr -d '[:space:]' < "$racine/VERSION")
metainfo=$donnees/$identifiant.metainfo.xml

jour=$(sed -n "s|.*<release version=\"$version\" date=\"\([0-9-]*\)\".*|\1|p" "$metainfo")
if [[ -z $jour ]]; then
  echo "$metainfo has no release $version with its date" >&2
  exit 1
fi
SOURCE_DATE_EPOCH=$(date -u -d "$jour" +%s)
export SOURCE_DATE_EPOCH

# The release program, with the hardening flags of a Debian build.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"  # CMake reads no CPPFLAGS
cmake -S "$racine/desktop" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$construction" --target tarvane -j "${JOBS:-4}"

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
arbre=$travail/debian/tarvane
mkdir -p "$arbre/DEBIAN"

install -D -m 0755 "$construction/shell/tarvane" "$arbre/usr/bin/tarvane"
strip --remove-section=.comment --remove-section=.note "$arbre/usr/bin/tarvane"
install -D -m 0644 "$donnees/$identifiant.desktop" "$arbre/usr/share/applications/$identifiant.desktop"
install -D -m 0644 "$metainfo" "$arbre/usr/share/metainfo/$identifiant.metainfo.xml"
for taille in 32:32x32.png 128:128x128.png 256:128x128@2x.png; do
  install -D -m 0644 "$icones/${taille#*:}" \
    "$arbre/usr/share/icons/hicolor/${taille%%:*}x${taille%%:*}/apps/$identifiant.png"
done
install -D -m 0644 "$donnees/copyright" "$arbre/usr/share/doc/tarvane/copyright"
mkdir -p "$arbre/usr/share/man/man1"
gzip -9nc "$donnees/tarvane.1" > "$arbre/usr/share/man/man1/tarvane.1.gz"

# The changelog of this native package: one entry, this version.
cat > "$travail/debian/changelog" <<FIN
tarvane ($version) unstable; urgency=medium

  * Version $version.

 -- $mainteneur  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
FIN
gzip -9nc "$travail/debian/changelog" > "$arbre/usr/share/doc/tarvane/changelog.gz"
chmod 0644 "$arbre/usr/share/doc/tarvane/changelog.gz" "$arbre/usr/share/man/man1/tarvane.1.gz"
sed "s|@MAINTENEUR@|$mainteneur|" "$donnees/control" > "$travail/debian/control"

(
  cd "$travail"
  dpkg-shlibdeps -Tdebian/substvars debian/tarvane/usr/bin/tarvane
  dpkg-gencontrol -ptarvane -Pdebian/tarvane -Tdebian/substvars
  cd debian/tarvane
  find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum > DEBIAN/md5sums
  chmod 0644 DEBIAN/md5sums
)
find "$arbre" -newermt "@$SOURCE_DATE_EPOCH" -print0 | xargs -0 touch -h -d "@$SOURCE_DATE_EPOCH"

mkdir -p "$sortie"
paquet=$sortie/tarvane_${version}_$(dpkg --print-architecture).deb
dpkg-deb --root-owner-group -Zxz --build "$arbre" "$paquet"
echo "$paquet"
