// Run inside the measured page once it has painted: animates a full-window layer (opacity
// and a transform, as the sheets and toasts do) for two seconds and counts the frames the
// page got. Hands back {images, secondes, pireEcart} (the longest gap between frames, ms).
const fin = arguments[arguments.length - 1];
const couche = document.createElement('div');
couche.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:linear-gradient(135deg,#1d7a54,#f4efe6);pointer-events:none';
document.body.append(couche);
couche.animate(
  [
    { opacity: 0.2, transform: 'translateY(40px) scale(0.96)' },
    { opacity: 0.9, transform: 'translateY(0) scale(1)' },
  ],
  { duration: 500, iterations: Infinity, direction: 'alternate' },
);
const temps = [];
const debut = performance.now();
(function image(t) {
  temps.push(t);
  if (t - debut < 2000) {
    requestAnimationFrame(image);
    return;
  }
  couche.remove();
  let pire = 0;
  for (let i = 1; i < temps.length; i++) pire = Math.max(pire, temps[i] - temps[i - 1]);
  fin({ images: temps.length - 1, secondes: (temps[temps.length - 1] - temps[0]) / 1000, pireEcart: pire });
})(debut);
