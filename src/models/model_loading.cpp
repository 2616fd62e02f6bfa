/*
 * Connects the package loader to a CModel through an adapter that lives for one call. LoadMS3D's
 * return value is dropped there, so a failed load shows only in the log and the model's counts.
 */
#include "models/model_loading.h"

#include "base/engine_core.h"
#include "base/package.h"
#include "base/package_loaders.h"
#include "models/model.h"

namespace {
// Hands the package loader's disk path to the model reader.
class ModelLoadTarget final : public CModelTarget {
public:
    explicit ModelLoadTarget(CModel* model) : m_model(model) {}
    void LoadFromFile(const char* diskPath) override { m_model->LoadMS3D(diskPath); }
    void AdvanceAnimation() override { m_model->AdvanceAnimation(); }

private:
    CModel* m_model;
};
}  // namespace

void LoadPackageModel(const char* path, CModel* model) {
    if (!model) return;
    ModelLoadTarget target(model);
    CPackage::LoadModel(path, &g_engineCore.m_package[0], &target);
}
