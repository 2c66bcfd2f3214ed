#pragma once

#include <functional>
#include <map>
#include <mutex>

namespace cadriciel::majauto {

// Cancels work running on other threads: once cancelled, it stays so, and whoever watches it
// is told once. Thread-safe.
class Annulation {
 public:
  // Watches the token while it lives: `rappel` runs once when the token is cancelled (at
  // once, on this thread, when it already is). Once the watch is gone, `rappel` never runs.
  class Veille {
   public:
    Veille(Veille&& autre) noexcept;
    Veille& operator=(Veille&&) = delete;
    ~Veille();

   private:
    friend class Annulation;
    Veille(Annulation* annulation, int numero) : annulation_(annulation), numero_(numero) {}
    Annulation* annulation_;
    int numero_;
  };

  Annulation() = default;
  Annulation(const Annulation&) = delete;
  Annulation& operator=(const Annulation&) = delete;

  void annuler();
  bool annulee() const;
  [[nodiscard]] Veille surveiller(std::function<void()> rappel);

 private:
  // Held while the watchers run, so that a watch that ends waits for its own to finish.
  mutable std::mutex verrou_;
  bool annulee_ = false;
  int suivant_ = 0;
  std::map<int, std::function<void()>> rappels_;
};

}  // namespace cadriciel::majauto
