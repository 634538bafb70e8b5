import { useEffect, useState } from "react";
import { useAuth } from "../auth/AuthProvider";
import type { DeviceInfo } from "../auth/authRecords";
import { invoke } from "../core/bridge";
import { ChevronRightIcon, LogOutIcon } from "../core/icons";
import { useRemoteSession } from "../session/RemoteSessionProvider";
import { shellPages, type PageId } from "./shellPages";
import { accountInitials, accountLabel, connectionDotClass, serviceStatusText } from "./sidebarText";

function useAppVersion(): string {
  const [version, setVersion] = useState("");
  useEffect(() => {
    let mounted = true;
    invoke<DeviceInfo>("get_local_device_info").then(
      (device) => mounted && setVersion(device.appVersion),
      () => undefined,
    );
    return () => {
      mounted = false;
    };
  }, []);
  return version;
}

export function MainSidebar({ currentPage, openPage }: { currentPage: PageId; openPage: (page: PageId) => void }) {
  const { snapshot, logout } = useAuth();
  const { status } = useRemoteSession();
  const version = useAppVersion();
  const label = accountLabel(snapshot?.email);
  const signOut = () => logout().catch((failure) => console.error("sign-out failed", failure));

  return (
    <aside className="main-sidebar">
      <button type="button" className="account-block" onClick={() => openPage("settings")}>
        <span className="account-avatar">{accountInitials(label)}</span>
        <span className="account-copy">
          <strong>{label}</strong>
          <small>{status.api === "connected" ? "Remote service ready" : "Checking remote service"}</small>
        </span>
        <ChevronRightIcon size={15} />
      </button>

      <nav className="main-navigation" aria-label="Remote navigation">
        {shellPages.map(({ id, label: pageLabel, Icon }) => (
          <button key={id} type="button" className={id === currentPage ? "nav-link active" : "nav-link"} onClick={() => openPage(id)}>
            <Icon size={17} />
            <span>{pageLabel}</span>
          </button>
        ))}
      </nav>

      <div className="sidebar-status">
        <div className="sidebar-status-line">
          <span className={`connection-dot ${connectionDotClass(status.api)}`} />
          <strong>{serviceStatusText(status)}</strong>
        </div>
        <button type="button" className="sidebar-logout" onClick={signOut}>
          <LogOutIcon size={14} />
          Sign out
        </button>
        <small>Brenvoly Remote {version || "—"}</small>
      </div>
    </aside>
  );
}
