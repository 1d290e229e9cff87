#include "app/external_link.h"

#include <cstdio>

#include "plugins/shell/open_rule.h"

namespace quenlow::app {

void open_external_link(bridge::Desktop& desktop, const std::string& uri)
{
    if (!plugins::matches_open_rule(uri)) {
        std::fprintf(stderr, "[window] not opening %s: the open rule does not admit it\n", uri.c_str());
        return;
    }
    if (auto opened = desktop.open_uri(uri); !opened)
        std::fprintf(stderr, "[window] cannot open %s: %s\n", uri.c_str(), opened.error().c_str());
}

}  // namespace quenlow::app
