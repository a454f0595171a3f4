/*
 * Holds a HeifRgbRequest in force for the current thread while a scope lives; nested scopes
 * restore the outer request as each ends.
 */
#include "imaging/decoders/heif_rgb_request.h"

namespace {

thread_local const HeifRgbRequest* requestInForce = nullptr;

}  // namespace

std::optional<HeifRgbRequest> HeifRgbRequest::inForce() {
    if (requestInForce == nullptr) return std::nullopt;
    return *requestInForce;
}

HeifRgbRequestScope::HeifRgbRequestScope(const HeifRgbRequest& request)
    : previous_(requestInForce), request_(request) {
    requestInForce = &request_;
}

HeifRgbRequestScope::~HeifRgbRequestScope() { requestInForce = previous_; }
