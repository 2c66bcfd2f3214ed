#!/usr/bin/env bash
# Fetches and unpacks one of Debian's source packages, with its Debian patches applied, for the
# libraries the Windows cross build needs and Debian ships no mingw build of.
#   outils/sources-debian.sh <package> <folder>
# apt checks the files against the signed archive index, as it does for any package; the host's
# own source lists are neither read nor changed. Leaves the sources unpacked in <folder>; a
# second call, once they are there, does nothing.
set -euo pipefail

paquet=$1
dossier=$2
[[ -d $dossier/debian ]] && exit 0

mkdir -p "$(dirname "$dossier")"
travail=$(mktemp -d "${dossier%/}.XXXXXX")
trap 'rm -rf "$travail"' EXIT
mkdir -p "$travail/listes/partial" "$travail/telecharge"

# The host's source entries name the same archive; read its address from them when they have one.
adresse=http://deb.debian.org/debian
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  lue=$(awk '/^URIs:/ && $2 ~ /\/debian\/?$/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  [[ -n $lue ]] && adresse=$lue
fi
version=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $adresse $version main" \
  >"$travail/sources.list"

options=(-o "Dir::Etc::SourceList=$travail/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o "Dir::State::Lists=$travail/listes" -o APT::Sandbox::User=root -qq)
apt-get "${options[@]}" update
(cd "$travail/telecharge" && apt-get "${options[@]}" source --download-only "$paquet")

dsc=$(ls "$travail"/telecharge/*.dsc)
dpkg-source -x "$dsc" "$travail/src" >/dev/null 2>"$travail/dpkg-source.log" || { cat "$travail/dpkg-source.log" >&2; exit 1; }
rm -rf "$dossier"
mv "$travail/src" "$dossier"
echo "sources Debian : $(basename "$dsc" .dsc) dans $dossier"
