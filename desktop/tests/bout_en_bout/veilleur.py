#!/usr/bin/python3
"""A StatusNotifierWatcher of the test's own, on the bus given by DBUS_SESSION_BUS_ADDRESS.

Prints "pret" once it owns org.kde.StatusNotifierWatcher, then one line
"enregistre <bus name> <object path>" per item that registers. Ends on SIGTERM.
"""
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

elements = []


def appel(connexion, expediteur, chemin, interface, methode, parametres, invocation):
    if methode == "RegisterStatusNotifierItem":
        (service,) = parametres.unpack()
        # An item may give its bus name or its object path.
        if service.startswith("/"):
            nom, objet = expediteur, service
        else:
            nom, objet = service, "/StatusNotifierItem"
        elements.append(f"{nom}{objet}")
        print(f"enregistre {nom} {objet}", flush=True)
        connexion.emit_signal(None, chemin, interface, "StatusNotifierItemRegistered",
                              GLib.Variant("(s)", (f"{nom}{objet}",)))
    invocation.return_value(None)


def propriete(connexion, expediteur, chemin, interface, nom):
    if nom == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", elements)
    if nom == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    if nom == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def main():
    boucle = GLib.MainLoop()
    connexion = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connexion.register_object("/StatusNotifierWatcher", info, appel, propriete, None)

    def acquis(*_):
        print("pret", flush=True)

    def perdu(*_):
        print("nom perdu", flush=True)
        boucle.quit()

    Gio.bus_own_name_on_connection(connexion, "org.kde.StatusNotifierWatcher",
                                   Gio.BusNameOwnerFlags.NONE, acquis, perdu)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, boucle.quit)
    boucle.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
