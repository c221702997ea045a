// cpp-httplib reads every "Range" request header as a byte range and answers 416 before any
// handler runs, but REST clients send item ranges ("Range: 0-9"). recv() is wrapped so that
// the header of requests on the HTTP port arrives renamed to "Items", which the REST handler
// reads instead.
#pragma once

namespace lv {

void renameRangeHeadersOnPort(int port);

} // namespace lv
