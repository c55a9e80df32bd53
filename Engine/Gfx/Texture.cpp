#include "Engine/Gfx/Texture.h"

#include <SDL.h>

#include <utility>

namespace zuv {

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name, bool target)
    : texture_(texture), width_(width), height_(height), name_(std::move(name)), target_(target) {}

Texture::~Texture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

}  // namespace zuv
