#include "lib/lancement.hpp"

int main() { tarvane::run(); }
