// quenlow-tray-host: owns org.kde.StatusNotifierWatcher on the session bus
// with one host registered, accepts every item that registers, and prints
// "ready" on stdout once the name is owned. Ends on SIGTERM or SIGINT.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib-unix.h>

namespace {

// Interface description that on_bus parses to export the watcher; the object is registered with
// its first and only interface, and of the three signals only StatusNotifierItemRegistered is ever
// emitted.
constexpr const char* k_interface_xml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// State shared by every callback through their user data: items only grows, keeping duplicates,
// and loop is quit by on_name_lost or on_stop.
struct Watcher {
    GMainLoop* loop = nullptr;
    std::vector<std::string> items;
};

// Every method call gets an empty reply, so RegisterStatusNotifierHost is accepted but records
// nothing.
void on_method(GDBusConnection* bus, const char* sender, const char*, const char*, const char* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* watcher = static_cast<Watcher*>(data);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const char* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        // An item may name its object path instead of its bus name.
        std::string item = service && service[0] == '/' ? std::string(sender) + service : std::string(service);
        watcher->items.push_back(item);
        // A null destination broadcasts the signal to every listener on the bus.
        g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierItemRegistered", g_variant_new("(s)", item.c_str()), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char* property, GError**,
                      gpointer data)
{
    auto* watcher = static_cast<Watcher*>(data);
    // The host is always reported as registered, whether or not one called
    // RegisterStatusNotifierHost.
    if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(TRUE);
    if (g_strcmp0(property, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    // Any other property name falls through to here, which, given the XML, is
    // RegisteredStatusNotifierItems.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto& item : watcher->items)
        g_variant_builder_add(&builder, "s", item.c_str());
    return g_variant_builder_end(&builder);
}

void on_bus(GDBusConnection* bus, const char*, gpointer data)
{
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(k_interface_xml, nullptr);
    // Static so the table outlives this call, since the registered object goes on using it.
    static const GDBusInterfaceVTable vtable{on_method, on_property, nullptr, {}};
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, data, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(node);
}

void on_name(GDBusConnection*, const char*, gpointer)
{
    // Runs only once the name is owned, which comes after on_bus has exported the object, so a
    // reader of "ready" finds the watcher answering.
    std::puts("ready");
    std::fflush(stdout);
}

void on_name_lost(GDBusConnection*, const char*, gpointer data)
{
    std::fputs("quenlow-tray-host: cannot own org.kde.StatusNotifierWatcher\n", stderr);
    // Ends main when the name is refused or taken away.
    g_main_loop_quit(static_cast<Watcher*>(data)->loop);
}

gboolean on_stop(gpointer data)
{
    g_main_loop_quit(static_cast<Watcher*>(data)->loop);
    // Removes the handler, so the loop is quit once per signal kind.
    return G_SOURCE_REMOVE;
}

}  // namespace

int main()
{
    Watcher watcher;
    watcher.loop = g_main_loop_new(nullptr, FALSE);
    guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 on_bus, on_name, on_name_lost, &watcher, nullptr);
    g_unix_signal_add(SIGTERM, on_stop, &watcher);
    g_unix_signal_add(SIGINT, on_stop, &watcher);
    g_main_loop_run(watcher.loop);
    g_bus_unown_name(owner);
    g_main_loop_unref(watcher.loop);
    return 0;
}
