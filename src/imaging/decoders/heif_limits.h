#pragma once

struct heif_context;

// Holds libheif, as it reads and decodes a file in context, to the
// program's own limits: no image of more pixels than any decoder accepts,
// no block of memory, nor all of them together, beyond one request the
// memory rule allows. Where libheif has no such limits (before 1.19) it
// does nothing. It replaces the image area that
// heif_context_set_maximum_image_size_limit sets, so it comes after it.
void applyHeifSecurityLimits(heif_context* context);
