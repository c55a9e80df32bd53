/*
 * Numbers textures and ties their release to the lifetime of their device.
 */
#include "Engine/Gfx/Texture.h"

#include <SDL.h>

#include <utility>

namespace zuv {
namespace {
uint64_t g_nextTextureId = 1;
}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name, bool target, std::weak_ptr<int> device)
    : texture_(texture), width_(width), height_(height), name_(std::move(name)), target_(target),
      id_(g_nextTextureId++), device_(std::move(device)) {}

Texture::~Texture() {
    // SDL frees textures together with their renderer, so sdl() being null here prevents a second
    // free.
    if (SDL_Texture* t = sdl()) SDL_DestroyTexture(t);
}

}  // namespace zuv
