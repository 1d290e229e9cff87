#pragma once

#include <memory>

#include <glib-object.h>

namespace quenlow::glib {

// The owners of GLib's handles, for the shell and the plugins alike: each
// handle is wrapped the moment a call hands it over.

// Owns one reference to a GObject.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <typename T>
GObjectPtr<T> adopt(T* object)
{
    return GObjectPtr<T>(object);
}

// Adds a reference of our own (a "transfer none" result).
template <typename T>
GObjectPtr<T> retain(T* object)
{
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer data) const { g_free(data); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// A NULL-terminated list of strings, each freed with the list.
struct GStrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

struct GHashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableUnref>;

// A list that owns one reference to each GObject it holds.
struct GObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListFree>;

}  // namespace quenlow::glib
