#pragma once
// Draws a mesh with a material at its object's transform. Data only: the desktop renderer reads
// the enabled ones from RenderList<MeshRenderer>.
#include <memory>

#include "engine/component.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_list.h"

namespace engine {

class MeshRenderer final : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;

    void OnEnable() override { RenderList<MeshRenderer>::Add(*this); }
    void OnDisable() override { RenderList<MeshRenderer>::Remove(*this); }

private:
    template <class>
    friend class RenderList;
    std::size_t renderListIndex_ = RenderList<MeshRenderer>::kNone;
};

}  // namespace engine
