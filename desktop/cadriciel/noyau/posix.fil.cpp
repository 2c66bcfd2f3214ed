/*
 * Runs a job on a new POSIX thread with the requested stack size and blocks the caller until the
 * job ends.
 */
#include <pthread.h>

#include <cstring>
#include <memory>

#include "noyau/fil.hpp"

namespace cadriciel {
namespace {

struct Travail {
  std::string nom;
  std::function<void()> fonction;
};

void* lancer(void* donnee) {
  auto* travail = static_cast<Travail*>(donnee);
  // Linux allows 15 bytes and a terminator; a longer name would be rejected whole.
  pthread_setname_np(pthread_self(), travail->nom.substr(0, 15).c_str());
  travail->fonction();
  return nullptr;
}

}  // namespace

Resultat<void> executerSurFil(const std::string& nom, std::size_t pile,
                              std::function<void()> travail) {
  Travail donnees{nom, std::move(travail)};
  pthread_attr_t attributs;
  if (const int e = pthread_attr_init(&attributs); e != 0) return erreur(std::strerror(e));
  // Destroys the attributes on each return from here on.
  std::unique_ptr<pthread_attr_t, int (*)(pthread_attr_t*)> garde(&attributs, pthread_attr_destroy);
  if (const int e = pthread_attr_setstacksize(&attributs, pile); e != 0)
    return erreur(std::strerror(e));
  pthread_t fil;
  if (const int e = pthread_create(&fil, &attributs, lancer, &donnees); e != 0) {
    return erreur(std::strerror(e));
  }
  // `donnees` lives on this stack and the thread reads it, so returning before the join would
  // leave it dangling.
  pthread_join(fil, nullptr);
  return {};
}

}  // namespace cadriciel
