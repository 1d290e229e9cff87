// A stand-in for GeoGebra's deploy script, for the end-to-end tests: the
// real one cannot be reached from the test machines. It offers the applet
// interface the program uses, keeps objects by name, and reports every call
// to the page that holds the frame, so a test can see what was evaluated.
"use strict";
(() => {
  const report = (entry) => window.parent.postMessage({ type: "stand-in-call", entry }, "*");
  window.GGBApplet = function GGBApplet(params) {
    this.inject = (elementId) => {
      report(["inject", elementId, params.appName]);
      const objects = [];
      const api = {};
      const record = (name, handler) => {
        api[name] = (...args) => {
          report([name, ...args]);
          return handler ? handler(...args) : undefined;
        };
      };
      record("evalCommand", (command) => {
        const name = /^\s*([A-Za-z_]\w*)\s*[=(:]/.exec(String(command));
        if (!name) return false;
        if (!objects.includes(name[1])) objects.push(name[1]);
        return true;
      });
      record("getAllObjectNames", () => [...objects]);
      record("deleteObject", (name) => {
        const at = objects.indexOf(name);
        if (at >= 0) objects.splice(at, 1);
      });
      record("reset", () => objects.splice(0));
      for (const name of ["setErrorDialogsActive", "setRepaintActive", "setColor", "setLineStyle", "setCaption", "setLabelVisible", "setFixed", "setFilling"]) {
        record(name);
      }
      document.getElementById(elementId).textContent = `stand-in applet: ${params.appName}`;
      setTimeout(() => params.appletOnLoad(api), 10);
    };
  };
})();
