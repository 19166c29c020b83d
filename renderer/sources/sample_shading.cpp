/*
 * Shades one surface sample: the sample is described into a fresh render state, the zeroed result
 * block is filled by the plug-in's shader, and the block is added to the pixel's sums with the
 * sample's world point and object.
 */
#include "sources/sample_shading.h"

#include <algorithm>

PixelShading::PixelShading(const ShadingSetup& setup)
    : setup_(setup),
      states_(setup.context),
      result_((setup.resultSize + 7) / 8),
      sums_(setup.channels, setup.read) {}

void PixelShading::runShader(const DescribedSample& sample) {
    RenderState& state = states_.freshSample();
    describeSample(state, sample);
    state.shader = setup_.context.instance->call();
    std::fill(result_.begin(), result_.end(), 0);
    setup_.shader.shade(result_.data(), state);
}

void PixelShading::shade(const SurfaceSample& sample) {
    runShader(described(sample));
    const SurfaceHit& surface = sample.surface;
    sums_.addHit(result_.data(), surface.point, setup_.context.spaces->world.fromInternal,
                 surface.primitive.object);
}
