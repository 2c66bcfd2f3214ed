# Tarvane: `make run` installs what is missing, builds and starts the program;
# `make test` installs, builds and runs every test.
SHELL := /bin/bash
CONSTRUCTION ?= build/bureau
TYPE ?= Release
JOBS ?= $(shell nproc)

# The Debian package of the release program, built in a folder of its own.
PAQUETS ?= build/paquet
MAINTENEUR ?= Cobalt Wren <cobalt.wren@tarvane.fr>
PAQUET = $(PAQUETS)/tarvane_$(shell tr -d '[:space:]' < VERSION)_$(shell dpkg --print-architecture).deb

.PHONY: all run build installer web bureau paquet test test-bureau test-web test-navigateur test-paquet verifier format serveur-test bench
.PHONY: bench-demarrage bench-foyer bench-endurance

all: build

installer:
	@bash outils/installer.sh
	@if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then \
	  cd web && npm ci --no-audit --no-fund; fi

web: installer
	cd web && npm run build

bureau: web
	cmake -S desktop -B $(CONSTRUCTION) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE)
	cmake --build $(CONSTRUCTION) -j $(JOBS)

build: bureau

run: build
	$(CONSTRUCTION)/shell/tarvane

paquet: web
	bash outils/paquet.sh $(PAQUETS)/construction $(PAQUETS) "$(MAINTENEUR)"

test: build
	$(MAKE) --no-print-directory verifier test-web test-navigateur test-bureau test-paquet

verifier:
	cd web && npm run check

test-web:
	cd web && npm test

test-navigateur:
	cd web && npm run test:navigateur

test-bureau:
	ctest --test-dir $(CONSTRUCTION) --output-on-failure -j $(JOBS)

# The package's contents, Debian's checkers, and the program unpacked from it under Xvfb.
test-paquet: paquet
	TARVANE_PAQUET=$(PAQUET) \
	  TARVANE_ESSAI_MAJ=$(CONSTRUCTION)/cadriciel/extensions/bout_en_bout/tarvane-essai-maj \
	  /usr/bin/python3 desktop/tests/paquet/essai_paquet.py

# Every benchmark: start-up, then the large household, then the soak.
bench: bench-demarrage bench-foyer bench-endurance

# Start-up times and memory of Tarvane beside a bare WebKitGTK window (blank, then the same
# page from plain files) and Chromium --app, and the sizes of the embedded table: 7 interleaved
# passes under Xvfb (OPTIONS="--passes 3 --repos 10" for a shorter run; OPTIONS="--comparer
# ESSAI PROGRAMME" adds another build, e.g. copies of a previous one, to the same passes).
bench-demarrage: build
	/usr/bin/python3 desktop/bench/mesurer.py --tarvane $(CONSTRUCTION)/shell/tarvane \
	  --essai $(CONSTRUCTION)/shell/tarvane-essai --nue $(CONSTRUCTION)/bench/fenetre-nue --dist web/dist \
	  --tailles $(CONSTRUCTION)/shell/tarvane_embarque-tailles.json $(OPTIONS)

# The home screen of a seeded household of 200 shutters beside the demonstration's, and the
# fan-out of "Tout descendre", in Chromium then in the program's window (automation build).
bench-foyer: build
	web/node_modules/.bin/tsx desktop/bench/foyer-chromium.mts --dist web/dist
	/usr/bin/python3 desktop/bench/foyer_fenetre.py --tarvane $(CONSTRUCTION)/shell/tarvane-essai

# The program left running MINUTES (10) against the test home server: a live message every
# second, two server restarts; memory growth, reconnections, no command state lost.
MINUTES ?= 10
bench-endurance: build
	/usr/bin/python3 desktop/bench/endurance.py --tarvane $(CONSTRUCTION)/shell/tarvane \
	  --essai $(CONSTRUCTION)/shell/tarvane-essai --minutes $(MINUTES)

format:
	find desktop -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

# The test home server on 127.0.0.1:8787 for trying the program by hand (OPTIONS="--port 9000 …").
serveur-test:
	cd web && npm run --silent serveur-test -- $(OPTIONS)
