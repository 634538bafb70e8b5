import logo from "../../../icons/brenvoly-remote.png";

export function BrandMark() {
  return (
    <div className="auth-brand-mark">
      <img src={logo} alt="Brenvoly logo" />
    </div>
  );
}
