// A first-order Takagi-Sugeno term: a weighted sum of the engine's input values plus a constant.
#pragma once

#include "ov/term/Term.h"

#include <string>
#include <type_traits>
#include <vector>

namespace ov {

class Engine;

class Linear final : public Term {
public:
    // Coefficient i weighs input variable i; with more coefficients than inputs, the last is the constant.
    explicit Linear(const std::string& name = "", const std::vector<scalar>& coefficients = {},
                    const Engine* engine = null);
    ~Linear() override;

    std::string className() const override;
    // The coefficients joined by blanks; the height is never written.
    std::string parameters() const override;
    // Clears the coefficients, then reads them from the text; a piece that is not a number throws
    // ov::Exception and leaves no coefficients.
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    // The weighted sum of the engine's input values, x ignored; throws ov::Exception without an engine.
    scalar membership(scalar x) const override;
    // A copy that refers to the same engine.
    Linear* clone() const override;
    void updateReference(const Engine* engine) override;

    virtual void set(const std::vector<scalar>& coefficients, const Engine* engine);
    virtual void setCoefficients(const std::vector<scalar>& coefficients);
    virtual std::vector<scalar>& coefficients();
    virtual const std::vector<scalar>& coefficients() const;
    virtual void setEngine(const Engine* engine);
    virtual const Engine* getEngine() const;

    // A new term owned by the caller, as in Linear::create("z", engine, 1.0, 2.0, 0.5).
    template <typename... Coefficients>
    static Linear* create(const std::string& name, const Engine* engine, Coefficients... coefficients) {
        static_assert((std::is_arithmetic<Coefficients>::value && ...), "coefficients are numbers");
        return new Linear(name, std::vector<scalar>{static_cast<scalar>(coefficients)...}, engine);
    }

    // A new default term (empty name, no coefficients, no engine), owned by the caller.
    static Term* constructor();

private:
    std::vector<scalar> _coefficients;
    const Engine* _engine;
};

}  // namespace ov
