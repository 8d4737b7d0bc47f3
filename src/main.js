// Placeholder settings script until the real one lands.
nativeBridge.invoke("get_version").then((version) => {
  document.getElementById("version").textContent = String(version);
}, (error) => {
  document.getElementById("version").textContent = error;
});
