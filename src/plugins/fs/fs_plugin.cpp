#include "plugins/fs/fs_plugin.h"

#include <cstdint>
#include <limits>
#include <string>

#include "bridge/args.h"
#include "bridge/path_scope.h"
#include "config/permission_set.h"
#include "plugins/fs/fs_ops.h"
#include "plugins/installer/installer_check.h"
#include "plugins/opener/open_rule.h"

namespace quenlow::plugins {

namespace {

namespace fs = std::filesystem;
using bridge::Json;
using bridge::Outcome;
using bridge::Request;

class FsCommands {
public:
    explicit FsCommands(const config::Folders& folders) : m_folders(folders) {}

    // The path argument, checked against the command's own scope.
    fs::path admitted(const Request& request, const std::string& path) const
    {
        auto real = bridge::admit_path(config::fs_scope(request.cmd, m_folders), path);
        if (!real)
            bridge::fail(bridge::ErrorKind::refused, bridge::forbidden_path(path));
        return *real;
    }

    // write_text_file and write_file carry the URI-encoded path and the
    // options as JSON text in the request headers, and the content as the body.
    Outcome write_from_body(const Request& request) const
    {
        auto decoded = bridge::percent_decode(bridge::text_arg(request.headers, "path"));
        if (!decoded)
            bridge::fail(bridge::ErrorKind::invalid, "the path header is not a valid encoded path");
        fs::path real = admitted(request, *decoded);
        Json options = Json::object();
        if (const Json* text = bridge::find_arg(request.headers, "options")) {
            options = text->is_string() ? Json::parse(text->get<std::string>(), nullptr, false) : Json();
            if (options.is_null())
                options = Json::object();
            if (!options.is_object())
                bridge::fail(bridge::ErrorKind::invalid, "the options header is not a JSON object");
        }
        // Creating is what a plain write does anyway; appending or refusing an
        // existing file would need other routes than a whole replace.
        bridge::reject_unknown_options(options, {"create"});
        if (options.contains("create") && options["create"] != true)
            bridge::fail(bridge::ErrorKind::invalid, "option create is not supported");
        bool installer = request.cmd == "plugin:fs|write_file" && is_installer_name(real.filename().string());
        if (installer) {
            // A downloaded installer is written only when its detached
            // signature verifies over exactly these bytes; otherwise nothing
            // is written, and an older file of that name is removed.
            const std::string* signature = bridge::find_text(request.headers, "signature");
            if (!signature || !installer::signature_verifies(request.body, *signature)) {
                std::error_code ignored;
                fs::remove(real, ignored);
                bridge::fail(bridge::ErrorKind::refused, "the installer's signature does not verify; nothing was written");
            }
        }
        bridge::check(fs_ops::write_file_atomically(real, request.body));
        if (installer)
            installer::remember_verified(real, request.body);
        return Outcome::success();
    }

    Outcome read_text_file(const Request& request) const
    {
        auto [path, options] = path_and_options(request, {});
        return Outcome::success(Json::binary(bridge::checked(fs_ops::read_file(path))));
    }

    // A part of a file, so that a large file can be read a piece at a time.
    Outcome read_file_range(const Request& request) const
    {
        fs::path path = admitted(request, bridge::text_arg(request.args, "path"));
        std::uint64_t offset = count_arg(request, "offset", std::numeric_limits<std::int64_t>::max());
        auto length = static_cast<std::size_t>(count_arg(request, "length", k_most_range_bytes));
        return Outcome::success(Json::binary(bridge::checked(fs_ops::read_file_range(path, offset, length))));
    }

    Outcome mkdir(const Request& request) const
    {
        auto [path, options] = path_and_options(request, {"recursive"});
        bridge::check(fs_ops::make_directory(path, bridge::flag_arg(options, "recursive")));
        return Outcome::success();
    }

    Outcome exists(const Request& request) const
    {
        auto [path, options] = path_and_options(request, {});
        std::error_code error;
        return Outcome::success(fs::exists(path, error));
    }

    Outcome read_dir(const Request& request) const
    {
        auto [path, options] = path_and_options(request, {});
        return Outcome::success(bridge::checked(fs_ops::list_directory(path)));
    }

    Outcome stat(const Request& request) const
    {
        auto [path, options] = path_and_options(request, {});
        return Outcome::success(bridge::checked(fs_ops::file_info(path)));
    }

    // A link is removed itself, never its target; it must still not lead out
    // of the scope.
    Outcome remove(const Request& request) const
    {
        auto [real, options] = path_and_options(request, {"recursive"});
        fs::path given(bridge::text_arg(request.args, "path"));
        fs::path name = given.filename();
        fs::path target = real;
        if (!name.empty() && name != "." && name != "..")
            target = admitted(request, given.parent_path().string()) / name;
        bridge::check(fs_ops::remove_path(target, bridge::flag_arg(options, "recursive")));
        return Outcome::success();
    }

    // Renames an entry without following it, and never over another one.
    Outcome rename(const Request& request) const
    {
        fs::path from = entry_in_scope(request, bridge::text_arg(request.args, "oldPath"));
        fs::path to = entry_in_scope(request, bridge::text_arg(request.args, "newPath"));
        bridge::reject_unknown_options(bridge::object_arg(request.args, "options"), {});
        bridge::check(fs_ops::rename_without_replacing(from, to));
        return Outcome::success();
    }

    Outcome copy_file(const Request& request) const
    {
        fs::path from = admitted(request, bridge::text_arg(request.args, "fromPath"));
        fs::path to = admitted(request, bridge::text_arg(request.args, "toPath"));
        bridge::reject_unknown_options(bridge::object_arg(request.args, "options"), {});
        bridge::check(fs_ops::copy_file_atomically(from, to));
        return Outcome::success();
    }

private:
    // One read answers at most this much, so that a reply stays small.
    static constexpr std::uint64_t k_most_range_bytes = 16U << 20U;

    // A whole number from 0 to `most`.
    static std::uint64_t count_arg(const Request& request, const char* name, std::uint64_t most)
    {
        const Json* value = bridge::find_arg(request.args, name);
        if (!value || value->is_null())
            bridge::fail(bridge::ErrorKind::invalid, std::string("missing number argument ") + name);
        if (!value->is_number_integer() || value->get<std::int64_t>() < 0 || value->get<std::uint64_t>() > most)
            bridge::fail(bridge::ErrorKind::invalid, std::string(name) + " must be a whole number from 0 to " + std::to_string(most));
        return value->get<std::uint64_t>();
    }

    // The entry `path` names, itself rather than what a link there leads to:
    // its folder is admitted, and its name kept.
    fs::path entry_in_scope(const Request& request, const std::string& path) const
    {
        fs::path given(path);
        fs::path name = given.filename();
        if (name.empty() || name == "." || name == "..")
            bridge::fail(bridge::ErrorKind::refused, bridge::forbidden_path(path));
        return admitted(request, given.parent_path().string()) / name;
    }

    // The scope is checked first: a refused path is refused whatever else
    // the request says.
    std::pair<fs::path, Json> path_and_options(const Request& request,
                                               std::initializer_list<std::string_view> known) const
    {
        fs::path real = admitted(request, bridge::text_arg(request.args, "path"));
        Json options = bridge::object_arg(request.args, "options");
        bridge::reject_unknown_options(options, known);
        return {real, options};
    }

    const config::Folders& m_folders;
};

}  // namespace

// Every fs command blocks on the disk: they all run on the shared pool.
bridge::Plugin make_fs_plugin(const PluginEnv& env)
{
    using bridge::Thread;
    auto commands = std::make_shared<FsCommands>(env.folders);
    auto run = [commands](Outcome (FsCommands::*body)(const Request&) const) {
        return bridge::answering([commands, body](const Request& request) { return ((*commands).*body)(request); });
    };
    return {"fs",
            {
                {"read_text_file", Thread::pool, run(&FsCommands::read_text_file)},
                {"read_file_range", Thread::pool, run(&FsCommands::read_file_range)},
                {"write_text_file", Thread::pool, run(&FsCommands::write_from_body)},
                {"write_file", Thread::pool, run(&FsCommands::write_from_body)},
                {"mkdir", Thread::pool, run(&FsCommands::mkdir)},
                {"exists", Thread::pool, run(&FsCommands::exists)},
                {"read_dir", Thread::pool, run(&FsCommands::read_dir)},
                {"stat", Thread::pool, run(&FsCommands::stat)},
                {"remove", Thread::pool, run(&FsCommands::remove)},
                {"copy_file", Thread::pool, run(&FsCommands::copy_file)},
                {"rename", Thread::pool, run(&FsCommands::rename)},
            }};
}

}  // namespace quenlow::plugins
